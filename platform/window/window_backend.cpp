// The SDL2 window backend: the emulated VGA text screen pixel for pixel, scaled to the window at
// 4:3, and the keyboard through the platform's DOS key table.
#include "platform/window/window_backend.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/display/cursor_shape.h"
#include "platform/display/frame_clock.h"
#include "platform/pc/pc.h"
#include "platform/window/window_font.h"
#include "platform/window/window_keys.h"
#include "platform/window/window_render.h"

namespace {

// ZOLTA_PNG=file.png writes the last presented frame at exit; a name with a %d (or %06d and the
// like) writes every presented frame under its frame number instead.
struct PngSetting {
    std::string Path;
    bool EveryFrame = false;
    std::string Prefix, Suffix;
    int Width = 0;

    void Parse(const char* value)
    {
        if (!value || !*value) return;
        Path = value;
        std::size_t percent = Path.find('%');
        if (percent == std::string::npos) return;
        std::size_t p = percent + 1;
        int width = 0;
        while (p < Path.size() && Path[p] >= '0' && Path[p] <= '9' && width < 100)
            width = width * 10 + (Path[p++] - '0');
        if (p < Path.size() && Path[p] == 'd') {
            EveryFrame = true;
            Prefix = Path.substr(0, percent);
            Suffix = Path.substr(p + 1);
            Width = width;
        }
    }

    std::string NameFor(std::uint64_t frame) const
    {
        std::string number = std::to_string(frame);
        if (static_cast<int>(number.size()) < Width)
            number.insert(0, static_cast<std::size_t>(Width) - number.size(), '0');
        return Prefix + number + Suffix;
    }
};

class WindowBackend final : public Backend {
public:
    ~WindowBackend() override { Close(); }

    bool Open(std::string& why)
    {
        if (!LoadFont16(Font16_, why) || !LoadFont8(Font8_, why)) return false;
        Png_.Parse(std::getenv("ZOLTA_PNG"));

        // The platform owns the signals; SDL must not turn SIGINT and SIGTERM into quit events.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            why = std::string("no display for the window: ") + SDL_GetError();
            return false;
        }
        VideoUp_ = true;

        int width = 960, height = 720;
        InitialWindowSize(width, height);
        Window_ = SDL_CreateWindow(WindowTitle().c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!Window_) {
            why = std::string("cannot open the window: ") + SDL_GetError();
            Close();
            return false;
        }
        SDL_SetWindowMinimumSize(Window_, 320, 240);
        Renderer_ = SDL_CreateRenderer(Window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        if (Renderer_ && RendersInSoftware()) {
            // OpenGL drawn by the CPU (llvmpipe in a VM or under Xvfb) costs several times what
            // SDL's own software renderer does for a blinking cursor.
            SDL_DestroyRenderer(Renderer_);
            Renderer_ = nullptr;
        }
        if (!Renderer_) {
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            Renderer_ = SDL_CreateRenderer(Window_, -1, SDL_RENDERER_SOFTWARE);
        }
        if (!Renderer_) {
            why = std::string("cannot draw in the window: ") + SDL_GetError();
            Close();
            return false;
        }
        SDL_StartTextInput();
        return true;
    }

    const char* Name() const override { return "window"; }

    void Start() override
    {
        Epoch_ = std::chrono::steady_clock::now();
        Snapshot();
        Draw(true);
    }

    std::uint64_t NowMicroseconds() override
    {
        return static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - Epoch_).count());
    }

    void WaitUntil(std::uint64_t deadline, bool wakeOnKey) override
    {
        KeysPushed_ = false;
        for (;;) {
            Pump();
            if (Closed_ || TerminationRequested()) return;
            if (wakeOnKey && KeysPushed_) return;
            if (HaveSnapshot_) Draw(false);
            std::uint64_t now = NowMicroseconds();
            if (now >= deadline) return;
            std::uint64_t until = std::min(deadline, NextAnimationTime(now));
            std::uint64_t span = until > now ? until - now : 0;
            if (span > 1500) {
                // SDL waits in whole milliseconds; the last part is slept precisely. A signal
                // does not wake SDL's wait, so it waits in short steps.
                std::uint64_t ms = std::min<std::uint64_t>((span - 1000) / 1000, 50);
                SDL_WaitEventTimeout(nullptr, static_cast<int>(ms));
            } else if (span > 0) {
                std::this_thread::sleep_for(std::chrono::microseconds(span));
            }
        }
    }

    void PollInput() override
    {
        Pump();
        if (!Closed_ && HaveSnapshot_) Draw(false);
    }

    void Present() override
    {
        if (Closed_) return;
        Snapshot();
        std::uint64_t frame = FrameNumber();
        Draw(true);
        if (Png_.Path.empty()) return;
        // The image of this frame as presented, whatever the window has drawn since.
        RenderFrame(frame, Presented_);
        std::string error;
        if (Png_.EveryFrame) {
            if (!WritePng(Png_.NameFor(frame), Presented_, error)) ReportPngError(error);
        }
    }

    void Shutdown(ShutdownReason reason, int) override
    {
        if (Closed_) return;
        // The window goes with the program, so the stop's message goes where it was started from.
        if (reason == ShutdownReason::RunTimeError && !RunErrorLine().empty()) {
            std::string_view line = RunErrorLine();
            std::fwrite(line.data(), 1, line.size(), stdout);
            std::fputc('\n', stdout);
            std::fflush(stdout);
        }
        if (!Png_.Path.empty() && !Png_.EveryFrame && !Presented_.Pixels.empty()) {
            std::string error;
            if (!WritePng(Png_.Path, Presented_, error)) ReportPngError(error);
        }
        Close();
    }

private:
    void Close()
    {
        Closed_ = true;
        if (Scaled_) SDL_DestroyTexture(Scaled_);
        if (Screen_) SDL_DestroyTexture(Screen_);
        if (Renderer_) SDL_DestroyRenderer(Renderer_);
        if (Window_) SDL_DestroyWindow(Window_);
        Scaled_ = Screen_ = nullptr;
        Renderer_ = nullptr;
        Window_ = nullptr;
        if (VideoUp_) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            VideoUp_ = false;
        }
    }

    void ReportPngError(const std::string& error)
    {
        if (PngErrorReported_) return;
        PngErrorReported_ = true;
        std::fprintf(stderr, "%s: ZOLTA_PNG: %s\n", program_invocation_short_name, error.c_str());
    }

    static std::string WindowTitle()
    {
        std::string title = program_invocation_short_name ? program_invocation_short_name : "zolta";
        for (char& c : title) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        return title;
    }

    // Whether the accelerated renderer is OpenGL on a CPU rasteriser. A renderer the user chose
    // through SDL_RENDER_DRIVER is kept.
    bool RendersInSoftware() const
    {
        const char* chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
        if (chosen && *chosen) return false;
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(Renderer_, &info) != 0 || !info.name) return false;
        std::string name = info.name;
        if (name.rfind("opengl", 0) != 0 || !SDL_GL_GetCurrentContext()) return false;
        using GetString = const unsigned char* (*)(unsigned int);
        auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        if (!getString) return false;
        const unsigned char* renderer = getString(0x1F01);  // GL_RENDERER
        if (!renderer) return false;
        std::string text = reinterpret_cast<const char*>(renderer);
        for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
            if (text.find(soft) != std::string::npos) return true;
        return false;
    }

    // 4:3 with the 400 lines doubled when the desktop has room, smaller steps otherwise.
    static void InitialWindowSize(int& width, int& height)
    {
        SDL_Rect usable{0, 0, 1024, 768};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
        for (int h : {800, 720, 600, 480}) {
            int w = h * 4 / 3;
            if (w <= usable.w * 95 / 100 && h <= usable.h * 95 / 100) {
                width = w;
                height = h;
                return;
            }
        }
        width = 640;
        height = 480;
    }

    void Snapshot()
    {
        Rows_ = ScreenRows() == 50 ? 50 : 25;
        const std::uint8_t* screen = VisibleScreen();
        Cells_.assign(screen, screen + static_cast<std::size_t>(ScreenColumns) * Rows_ * 2);
        Cursor_ = Cursor();
        Monochrome_ = CurrentAdapter() == Adapter::Monochrome;
        BlinkEnabled_ = BlinkEnabled();
        AnyBlink_ = false;
        for (std::size_t i = 1; i < Cells_.size() && BlinkEnabled_; i += 2)
            if (Cells_[i] & 0x80) {
                AnyBlink_ = true;
                break;
            }
        int first, last;
        CursorVisible_ =
            display::CursorScanLines(Cursor_.StartLine, Cursor_.EndLine, Rows_ == 50 ? 8 : 16, first, last);
        HaveSnapshot_ = true;
    }

    void RenderFrame(std::uint64_t frame, RgbImage& image) const
    {
        ScreenView view;
        view.Cells = Cells_.data();
        view.Rows = Rows_;
        view.Font = Rows_ == 50 ? &Font8_ : &Font16_;
        view.NineDotCells = Rows_ != 50;
        view.Monochrome = Monochrome_;
        view.BlinkOn = display::CellBlinkOn(frame);
        view.BlinkEnabled = BlinkEnabled_;
        view.CursorOn = display::CursorBlinkOn(frame);
        view.Cursor = Cursor_;
        RenderScreen(view, image);
    }

    // The display frame at which a blinking cell or the cursor next changes, as clock time.
    std::uint64_t NextAnimationTime(std::uint64_t now) const
    {
        if (!HaveSnapshot_ || (!AnyBlink_ && !CursorVisible_)) return UINT64_MAX;
        std::uint64_t step = CursorVisible_ ? display::CursorBlinkFrames : display::CellBlinkFrames;
        return display::FrameStart(display::NextPhaseFrame(display::FrameAt(now), step));
    }

    // Draws the snapshot when it changed (fresh), when its blink phases changed, or when the
    // window needs it.
    void Draw(bool fresh)
    {
        if (!Renderer_) return;
        std::uint64_t frame = FrameNumber();
        int phase = (AnyBlink_ && display::CellBlinkOn(frame) ? 1 : 0) |
                    (CursorVisible_ && display::CursorBlinkOn(frame) ? 2 : 0);
        if (fresh) {
            if (!Dirty_ && Cells_ == DrawnCells_ && phase == DrawnPhase_ && Rows_ == DrawnRows_ &&
                std::memcmp(&Cursor_, &DrawnCursor_, sizeof Cursor_) == 0 && Monochrome_ == DrawnMonochrome_ &&
                BlinkEnabled_ == DrawnBlinkEnabled_)
                return;
        } else if (!Dirty_ && phase == DrawnPhase_) {
            return;
        }
        RenderFrame(frame, Image_);
        DrawnCells_ = Cells_;
        DrawnPhase_ = phase;
        DrawnRows_ = Rows_;
        DrawnCursor_ = Cursor_;
        DrawnMonochrome_ = Monochrome_;
        DrawnBlinkEnabled_ = BlinkEnabled_;
        Dirty_ = false;
        Show();
    }

    void Show()
    {
        if (!Screen_ || ScreenWidth_ != Image_.Width || ScreenHeight_ != Image_.Height) {
            if (Screen_) SDL_DestroyTexture(Screen_);
            Screen_ = SDL_CreateTexture(Renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, Image_.Width,
                                        Image_.Height);
            if (!Screen_) return;
            ScreenWidth_ = Image_.Width;
            ScreenHeight_ = Image_.Height;
        }
        SDL_UpdateTexture(Screen_, nullptr, Image_.Pixels.data(), Image_.Width * 4);

        int outW = 0, outH = 0;
        SDL_GetRendererOutputSize(Renderer_, &outW, &outH);
        DisplayArea area = FitDisplayArea(outW, outH, ScreenWidth_, ScreenHeight_);
        SDL_Rect target{area.X, area.Y, area.Width, area.Height};

        SDL_SetRenderDrawColor(Renderer_, 0, 0, 0, 255);
        SDL_RenderClear(Renderer_);
        // Whole source pixels first, by the largest integer factor per axis that fits; the last
        // non-integer step is smoothed so every pixel keeps one width.
        int kx = area.ScaleX, ky = area.ScaleY;
        bool exact = area.Exact;
        if (exact || (kx == 1 && ky == 1) || !SDL_RenderTargetSupported(Renderer_)) {
            SDL_SetTextureScaleMode(Screen_, exact ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
            SDL_RenderCopy(Renderer_, Screen_, nullptr, &target);
        } else {
            int sw = kx * ScreenWidth_, sh = ky * ScreenHeight_;
            if (!Scaled_ || ScaledWidth_ != sw || ScaledHeight_ != sh) {
                if (Scaled_) SDL_DestroyTexture(Scaled_);
                Scaled_ = SDL_CreateTexture(Renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, sw, sh);
                ScaledWidth_ = sw;
                ScaledHeight_ = sh;
                if (Scaled_) SDL_SetTextureScaleMode(Scaled_, SDL_ScaleModeLinear);
            }
            if (Scaled_ && SDL_SetRenderTarget(Renderer_, Scaled_) == 0) {
                SDL_SetTextureScaleMode(Screen_, SDL_ScaleModeNearest);
                SDL_RenderCopy(Renderer_, Screen_, nullptr, nullptr);
                SDL_SetRenderTarget(Renderer_, nullptr);
                SDL_RenderCopy(Renderer_, Scaled_, nullptr, &target);
            } else {
                SDL_SetTextureScaleMode(Screen_, SDL_ScaleModeLinear);
                SDL_RenderCopy(Renderer_, Screen_, nullptr, &target);
            }
        }
        SDL_RenderPresent(Renderer_);
    }

    void Pump()
    {
        SDL_Event event;
        while (!Closed_ && SDL_PollEvent(&event)) Handle(event);
    }

    void Push(const std::uint8_t* bytes, std::size_t count)
    {
        if (count == 0) return;
        PushKeyBytes(bytes, count);
        KeysPushed_ = true;
    }

    void Handle(const SDL_Event& event)
    {
        switch (event.type) {
        case SDL_QUIT:
            // Closing the window ends the program as an interrupt would, but as a normal end.
            EndProgram(0);
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) EndProgram(0);
            Dirty_ = true;
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET: Dirty_ = true; break;
        case SDL_KEYDOWN: {
            WindowKeyResult result = Keys_.KeyDown(event.key.keysym);
            switch (result.Action) {
            case WindowKeyAction::Bytes: Push(result.Bytes, static_cast<std::size_t>(result.Count)); break;
            case WindowKeyAction::ToggleFullScreen: ToggleFullScreen(); break;
            case WindowKeyAction::Interrupt: std::raise(SIGINT); break;
            case WindowKeyAction::None: break;
            }
            break;
        }
        case SDL_TEXTINPUT: {
            std::vector<std::uint8_t> bytes = Keys_.Text(event.text.text);
            Push(bytes.data(), bytes.size());
            break;
        }
        default: break;
        }
    }

    void ToggleFullScreen()
    {
        FullScreen_ = !FullScreen_;
        SDL_SetWindowFullscreen(Window_, FullScreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        SDL_ShowCursor(FullScreen_ ? SDL_DISABLE : SDL_ENABLE);
        Dirty_ = true;
    }

    CodePageFont Font16_, Font8_;
    PngSetting Png_;
    bool VideoUp_ = false;
    bool Closed_ = false;
    SDL_Window* Window_ = nullptr;
    SDL_Renderer* Renderer_ = nullptr;
    SDL_Texture* Screen_ = nullptr;
    SDL_Texture* Scaled_ = nullptr;
    int ScreenWidth_ = 0, ScreenHeight_ = 0, ScaledWidth_ = 0, ScaledHeight_ = 0;
    bool FullScreen_ = false;
    std::chrono::steady_clock::time_point Epoch_ = std::chrono::steady_clock::now();

    // What the machine showed at the last Present.
    bool HaveSnapshot_ = false;
    std::vector<std::uint8_t> Cells_;
    int Rows_ = 25;
    CursorState Cursor_;
    bool Monochrome_ = false;
    bool BlinkEnabled_ = true;
    bool AnyBlink_ = false;  // cells that blink: bit 7 set while blinking is enabled
    bool CursorVisible_ = false;

    // What the window shows.
    std::vector<std::uint8_t> DrawnCells_;
    int DrawnPhase_ = -1;
    int DrawnRows_ = 0;
    CursorState DrawnCursor_;
    bool DrawnMonochrome_ = false;
    bool DrawnBlinkEnabled_ = true;
    bool Dirty_ = true;
    RgbImage Image_;
    RgbImage Presented_;
    bool PngErrorReported_ = false;

    WindowKeyDecoder Keys_;
    bool KeysPushed_ = false;
};

}  // namespace

std::unique_ptr<Backend> CreateWindowBackend(std::string& why)
{
    auto backend = std::make_unique<WindowBackend>();
    if (!backend->Open(why)) return nullptr;
    return backend;
}
