// The SDL2 window backend: the emulated adapter's text screen pixel for pixel in its own mode,
// scaled to the window at 4:3, and the keyboard through the platform's DOS key table. It draws
// only what changed (cells, the cursor, a blink phase) and otherwise sleeps until the next
// change or key. With a GPU the picture goes through an SDL renderer; without one (a CPU
// rasteriser, Xvfb) the backend scales the changed cells into the window's surface itself and
// sends only those rectangles to the display.
#include "platform/window/window_backend.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/display/cursor_shape.h"
#include "platform/display/frame_clock.h"
#include "platform/display/quoted_name.h"
#include "platform/pc/pc.h"
#include "platform/render/machine_look.h"
#include "platform/window/window_font.h"
#include "platform/window/window_keys.h"
#include "platform/window/window_render.h"

using backend::Backend;
using backend::PushKeyBytes;
using backend::PushMouseEvent;
using backend::RunErrorLine;
using backend::ShutdownReason;
using backend::TerminationRequested;

namespace window {

namespace {

// SDL's drivers that draw nowhere ("dummy", "offscreen"), allowed only when SDL_VIDEODRIVER names
// them (tests, screenshots).
bool InvisibleDriverAllowed(const char* driver)
{
    if (!driver) return false;
    const std::string name = driver;
    if (name != "dummy" && name != "offscreen" && name != "evdev") return true;
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return asked && name == asked;
}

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
        // The fonts of the adapter's two modes, before any window opens.
        for (int rows : {25, 50})
            if (!FontFor(LayoutOf(CurrentAdapter(), rows), &why)) return false;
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
        // SDL falls back to drivers that show nothing: a window no one can see would run until
        // Ctrl+C. They serve only when asked for by name.
        if (!InvisibleDriverAllowed(SDL_GetCurrentVideoDriver())) {
            why = "no display: DISPLAY and WAYLAND_DISPLAY are not set";
            if (const char* x = std::getenv("DISPLAY"); x && *x) why = std::string("no display: cannot reach ") + x;
            Close();
            return false;
        }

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
        // The window surface, scaled into by the CPU, unless SDL_RENDER_DRIVER asks for a GPU
        // renderer: a text mode changes little per frame, and loading an OpenGL driver (Mesa's
        // llvmpipe alone is some 70 MB) would cost more memory than the rest of the program.
        const char* chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
        if (chosen && *chosen && SDL_strcasecmp(chosen, "software") != 0) {
            Renderer_ = SDL_CreateRenderer(Window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
            if (Renderer_ && (!Accelerated() || RendersInSoftware())) {
                // A renderer drawn by the CPU (SDL's own, or OpenGL on llvmpipe in a VM or under
                // Xvfb) recomposes and sends the whole window for every change; the surface
                // below sends only the changed cells.
                SDL_DestroyRenderer(Renderer_);
                Renderer_ = nullptr;
            }
        }
        if (!Renderer_) {
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            if (!SDL_GetWindowSurface(Window_)) {
                why = std::string("cannot draw in the window: ") + SDL_GetError();
                Close();
                return false;
            }
        }
        SDL_StartTextInput();
        return true;
    }

    const char* Name() const override { return "window"; }
    bool ShowsLoadedFont() const override { return true; }

    void Start() override
    {
        Epoch_ = std::chrono::steady_clock::now();
        Snapshot();
        Draw();
    }

    std::uint64_t NowMicroseconds() override
    {
        return static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - Epoch_).count());
    }

    void WaitUntil(std::uint64_t deadline, bool wakeOnKey) override
    {
        KeysPushed_ = false;
        // Each look at the display's events costs several reads of its connection: after a wait
        // that SDL ended without an event, and after the short precise sleep, there is none.
        bool look = true;
        for (;;) {
            if (look) Pump();
            if (Closed_ || TerminationRequested()) return;
            if (wakeOnKey && KeysPushed_) return;
            if (HaveSnapshot_) Draw();
            std::uint64_t now = NowMicroseconds();
            if (now >= deadline) return;
            std::uint64_t until = std::min(deadline, NextAnimationTime(now));
            std::uint64_t span = until > now ? until - now : 0;
            look = true;
            if (span >= 2000) {
                // SDL waits in whole milliseconds (a wait of 0 would only poll, and spin); the
                // last part is slept precisely. A signal does not wake SDL's wait, so it waits
                // in short steps.
                std::uint64_t ms = std::min<std::uint64_t>((span - 1000) / 1000, 50);
                look = SDL_WaitEventTimeout(nullptr, static_cast<int>(ms)) != 0;
            } else if (span > 0) {
                std::this_thread::sleep_for(std::chrono::microseconds(span));
                look = false;
            }
        }
    }

    void PollInput() override
    {
        Pump();
        if (!Closed_ && HaveSnapshot_) Draw();
    }

    void Present() override
    {
        if (Closed_) return;
        Snapshot();
        std::uint64_t frame = FrameNumber();
        Draw();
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
        if (Canvas_) SDL_FreeSurface(Canvas_);
        if (Window_) SDL_DestroyWindow(Window_);
        Scaled_ = Screen_ = nullptr;
        Canvas_ = nullptr;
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
        std::fprintf(stderr, "%s: ZOLTA_PNG: %s\n", display::ProgramNameText().c_str(), error.c_str());
    }

    static std::string WindowTitle()
    {
        std::string title = program_invocation_short_name ? program_invocation_short_name : "zolta";
        for (char& c : title) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        return title;
    }

    bool Accelerated() const
    {
        SDL_RendererInfo info;
        return SDL_GetRendererInfo(Renderer_, &info) == 0 && (info.flags & SDL_RENDERER_ACCELERATED) != 0;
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

    // The font of a mode, read once; a mode whose font cannot be read (after a change of adapter)
    // shows blank cells of its size, and the reason once on standard error.
    const CodePageFont* FontFor(const TextModeLayout& layout, std::string* why = nullptr)
    {
        for (const auto& [known, font] : Fonts_)
            if (known == &layout) return &font;
        CodePageFont font;
        std::string error;
        if (!LoadLayoutFont(layout, font, error)) {
            if (why) {
                *why = error;
                return nullptr;
            }
            std::fprintf(stderr, "zolta: %s\n", error.c_str());
            font = CodePageFont{};
            font.Width = layout.CellWidth;
            font.Height = layout.CellHeight;
        }
        Fonts_.emplace_back(&layout, font);
        return &Fonts_.back().second;
    }

    void Snapshot()
    {
        Rows_ = ScreenRows() == 50 ? 50 : 25;
        const std::uint8_t* screen = VisibleScreen();
        Cells_.assign(screen, screen + static_cast<std::size_t>(ScreenColumns) * Rows_ * 2);
        Cursor_ = Cursor();
        Adapter_ = CurrentAdapter();
        Layout_ = &LayoutOf(Adapter_, Rows_);
        BlinkEnabled_ = BlinkEnabled();
        AnyBlink_ = false;
        for (std::size_t i = 1; i < Cells_.size() && BlinkEnabled_; i += 2)
            if (Cells_[i] & 0x80) {
                AnyBlink_ = true;
                break;
            }
        int first, last;
        CursorVisible_ = display::CursorScanLines(Cursor_.StartLine, Cursor_.EndLine, Layout_->CellHeight,
                                                  Layout_->CursorEmulation, first, last);
        // The character generator and the DAC: the mode's ROM font and the VGA's colours unless a
        // program loaded its own; the machine's font is put together again only when it changed.
        const std::uint32_t changes = CharacterGeneratorChanges();
        if (changes != GeneratorChanges_ || Layout_ != ComposedLayout_) {
            GeneratorChanges_ = changes;
            ComposedLayout_ = Layout_;
            Palette_ = render::MachinePalette();
            SquarePixels_ = SquarePixels();
            OwnFont_ = render::MachineFontDiffers(Layout_->CellWidth);
            if (OwnFont_) {
                ComposeMachineFont(*FontFor(*Layout_), Composed_);
                ComposedCellWidth_ = render::MachineCellWidth(Layout_->CellWidth);
            }
        }
        HaveSnapshot_ = true;
    }

    ScreenView ViewOf(std::uint64_t frame)
    {
        ScreenView view;
        view.Cells = Cells_.data();
        view.Rows = Rows_;
        view.Font = OwnFont_ ? &Composed_ : FontFor(*Layout_);
        view.CellWidth = OwnFont_ ? ComposedCellWidth_ : 0;
        view.Palette = Palette_;
        view.Monochrome = Adapter_ == Adapter::Monochrome;
        view.BlinkOn = display::CellBlinkOn(frame);
        view.BlinkEnabled = BlinkEnabled_;
        view.CursorOn = display::CursorBlinkOn(frame);
        view.CursorEmulation = Layout_->CursorEmulation;
        view.Cursor = Cursor_;
        return view;
    }

    void RenderFrame(std::uint64_t frame, RgbImage& image) { RenderScreen(ViewOf(frame), image); }

    // The display frame at which a blinking cell or the cursor next changes, as clock time.
    std::uint64_t NextAnimationTime(std::uint64_t now) const
    {
        if (!HaveSnapshot_ || (!AnyBlink_ && !CursorVisible_)) return UINT64_MAX;
        std::uint64_t step = CursorVisible_ ? display::CursorBlinkFrames : display::CellBlinkFrames;
        return display::FrameStart(display::NextPhaseFrame(display::FrameAt(now), step));
    }

    // Draws what differs between the snapshot, at the current blink phases, and what the window
    // shows: every cell after a change of mode or adapter or when the window needs it, else the
    // changed cells, the blinking ones at a change of their phase, and the cursor's old and new
    // cells. Nothing is presented when nothing differs.
    void Draw()
    {
        if (!Window_) return;
        const std::uint64_t frame = FrameNumber();
        const bool cellPhase = AnyBlink_ && display::CellBlinkOn(frame);
        const bool cursorPhase = CursorVisible_ && display::CursorBlinkOn(frame);
        const bool whole = Dirty_ || Layout_ != DrawnLayout_ || Adapter_ != DrawnAdapter_ ||
                           BlinkEnabled_ != DrawnBlinkEnabled_ || DrawnCells_.size() != Cells_.size() ||
                           GeneratorChanges_ != DrawnGeneratorChanges_;
        const bool cursorMoved = (CursorVisible_ || DrawnCursorVisible_) &&
                                 (std::memcmp(&Cursor_, &DrawnCursor_, sizeof Cursor_) != 0 ||
                                  cursorPhase != DrawnCursorPhase_ || CursorVisible_ != DrawnCursorVisible_);
        if (!whole && !cursorMoved && cellPhase == DrawnCellPhase_ && Cells_ == DrawnCells_) return;

        const ScreenView view = ViewOf(frame);
        std::vector<PixelRect> parts;
        if (whole) {
            RenderScreen(view, Image_);
            parts.push_back({0, 0, Image_.Width, Image_.Height});
        } else {
            // Per cell row, the span of cells drawn again.
            std::vector<std::pair<int, int>> spans(static_cast<std::size_t>(Rows_), {ScreenColumns + 1, 0});
            auto mark = [&](int column, int row) {
                if (column < 1 || column > ScreenColumns || row < 1 || row > Rows_) return;
                auto& span = spans[static_cast<std::size_t>(row - 1)];
                span.first = std::min(span.first, column);
                span.second = std::max(span.second, column);
                RenderCell(view, Image_, column, row);
            };
            const bool blinkTurned = cellPhase != DrawnCellPhase_;
            for (int row = 1; row <= Rows_; ++row) {
                for (int column = 1; column <= ScreenColumns; ++column) {
                    const std::size_t offset = CellOffset(column, row);
                    if (Cells_[offset] != DrawnCells_[offset] || Cells_[offset + 1] != DrawnCells_[offset + 1] ||
                        (blinkTurned && (Cells_[offset + 1] & 0x80)))
                        mark(column, row);
                }
            }
            if (cursorMoved) {
                mark(DrawnCursor_.Column, DrawnCursor_.Row);
                mark(Cursor_.Column, Cursor_.Row);
            }
            const int cellWidth = view.CellWidth > 0 ? view.CellWidth : view.Font->Width;
            const int cellHeight = view.Font->Height;
            for (int row = 1; row <= Rows_; ++row) {
                const auto& span = spans[static_cast<std::size_t>(row - 1)];
                if (span.first > span.second) continue;
                PixelRect part{(span.first - 1) * cellWidth, (row - 1) * cellHeight,
                               (span.second - span.first + 1) * cellWidth, cellHeight};
                // A span under the same columns as the row above joins its rectangle.
                if (!parts.empty() && parts.back().X == part.X && parts.back().Width == part.Width &&
                    parts.back().Y + parts.back().Height == part.Y)
                    parts.back().Height += cellHeight;
                else
                    parts.push_back(part);
            }
        }
        DrawnCells_ = Cells_;
        DrawnCellPhase_ = cellPhase;
        DrawnCursorPhase_ = cursorPhase;
        DrawnCursorVisible_ = CursorVisible_;
        DrawnLayout_ = Layout_;
        DrawnAdapter_ = Adapter_;
        DrawnCursor_ = Cursor_;
        DrawnBlinkEnabled_ = BlinkEnabled_;
        DrawnGeneratorChanges_ = GeneratorChanges_;
        Dirty_ = false;
        if (Renderer_)
            ShowThroughRenderer(parts);
        else
            ShowOnSurface(parts, whole);
    }

    void ShowThroughRenderer(const std::vector<PixelRect>& parts)
    {
        if (!Screen_ || ScreenWidth_ != Image_.Width || ScreenHeight_ != Image_.Height) {
            if (Screen_) SDL_DestroyTexture(Screen_);
            Screen_ = SDL_CreateTexture(Renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, Image_.Width,
                                        Image_.Height);
            if (!Screen_) return;
            ScreenWidth_ = Image_.Width;
            ScreenHeight_ = Image_.Height;
            SDL_UpdateTexture(Screen_, nullptr, Image_.Pixels.data(), Image_.Width * 4);
        } else {
            for (const PixelRect& part : parts) {
                SDL_Rect rect{part.X, part.Y, part.Width, part.Height};
                SDL_UpdateTexture(Screen_, &rect,
                                  &Image_.Pixels[static_cast<std::size_t>(part.Y) * Image_.Width + part.X],
                                  Image_.Width * 4);
            }
        }

        int outW = 0, outH = 0;
        SDL_GetRendererOutputSize(Renderer_, &outW, &outH);
        DisplayArea area = FitDisplayArea(outW, outH, ScreenWidth_, ScreenHeight_, SquarePixels_);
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

    // Scales the changed parts into the window's surface (through a canvas of 0x00RRGGBB pixels
    // when the surface has another format) and sends only those rectangles.
    void ShowOnSurface(const std::vector<PixelRect>& parts, bool whole)
    {
        SDL_Surface* surface = SDL_GetWindowSurface(Window_);
        if (!surface) return;
        const bool direct =
            surface->format->format == SDL_PIXELFORMAT_RGB888 || surface->format->format == SDL_PIXELFORMAT_ARGB8888;
        if (surface != Surface_ || surface->w != SurfaceWidth_ || surface->h != SurfaceHeight_) {
            Surface_ = surface;
            SurfaceWidth_ = surface->w;
            SurfaceHeight_ = surface->h;
            whole = true;
            if (Canvas_) SDL_FreeSurface(Canvas_);
            Canvas_ = direct ? nullptr
                             : SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_RGB888);
            if (!direct && !Canvas_) return;
        }
        DisplayArea area = FitDisplayArea(surface->w, surface->h, Image_.Width, Image_.Height, SquarePixels_);
        const DisplayArea& known = Scaler_.Area;
        if (area.X != known.X || area.Y != known.Y || area.Width != known.Width || area.Height != known.Height ||
            area.ScaleX != known.ScaleX || area.ScaleY != known.ScaleY || Scaler_.ImageWidth != Image_.Width ||
            Scaler_.ImageHeight != Image_.Height) {
            PrepareScaler(area, Image_.Width, Image_.Height, Scaler_);
            whole = true;
        }
        SDL_Surface* target = direct ? surface : Canvas_;
        if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
        auto* pixels = static_cast<std::uint32_t*>(target->pixels);
        const int pitch = target->pitch / 4;
        std::vector<SDL_Rect> sent;
        if (whole) {
            SDL_FillRect(target, nullptr, 0);
            ScaleInto(Scaler_, Image_, {0, 0, Image_.Width, Image_.Height}, pixels, pitch);
            sent.push_back({0, 0, surface->w, surface->h});
        } else {
            for (const PixelRect& part : parts) {
                PixelRect written = ScaleInto(Scaler_, Image_, part, pixels, pitch);
                if (written.Width > 0) sent.push_back({written.X, written.Y, written.Width, written.Height});
            }
        }
        if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
        if (!direct)
            for (SDL_Rect rect : sent) {
                SDL_Rect to = rect;
                SDL_BlitSurface(Canvas_, &rect, surface, &to);
            }
        if (!sent.empty()) SDL_UpdateWindowSurfaceRects(Window_, sent.data(), static_cast<int>(sent.size()));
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
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (event.button.which == SDL_TOUCH_MOUSEID) break;
            MouseEvent report;
            report.Action = event.type == SDL_MOUSEBUTTONDOWN ? MouseAction::Press : MouseAction::Release;
            switch (event.button.button) {
            case SDL_BUTTON_LEFT: report.Button = MouseButton::Left; break;
            case SDL_BUTTON_MIDDLE: report.Button = MouseButton::Middle; break;
            case SDL_BUTTON_RIGHT: report.Button = MouseButton::Right; break;
            default: return;
            }
            if (CellUnder(event.button.x, event.button.y, report)) PushMouseEvent(report);
            break;
        }
        case SDL_MOUSEWHEEL: {
            const int steps = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
            if (steps == 0) break;
            MouseEvent report;
            report.Action = steps > 0 ? MouseAction::WheelUp : MouseAction::WheelDown;
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            if (!CellUnder(x, y, report)) report.Column = report.Row = 1;
            // One report per notch, as a terminal sends them.
            for (int i = 0; i < std::min(std::abs(steps), 10); ++i) PushMouseEvent(report);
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

    // The cell under a point of the window (in the window's own coordinates, which a high-density
    // display scales to the drawable's pixels).
    bool CellUnder(int x, int y, MouseEvent& report)
    {
        int windowWidth = 0, windowHeight = 0, outWidth = 0, outHeight = 0;
        SDL_GetWindowSize(Window_, &windowWidth, &windowHeight);
        if (Renderer_) {
            SDL_GetRendererOutputSize(Renderer_, &outWidth, &outHeight);
        } else {
            outWidth = SurfaceWidth_;
            outHeight = SurfaceHeight_;
        }
        if (windowWidth <= 0 || windowHeight <= 0 || outWidth <= 0 || outHeight <= 0) return false;
        const int px = static_cast<int>(static_cast<std::int64_t>(x) * outWidth / windowWidth);
        const int py = static_cast<int>(static_cast<std::int64_t>(y) * outHeight / windowHeight);
        const DisplayArea area = FitDisplayArea(outWidth, outHeight, Image_.Width, Image_.Height);
        int column = 0, row = 0;
        if (!CellAtPixel(area, Rows_, px, py, column, row)) return false;
        report.Column = static_cast<std::uint16_t>(column);
        report.Row = static_cast<std::uint16_t>(row);
        return true;
    }

    void ToggleFullScreen()
    {
        FullScreen_ = !FullScreen_;
        SDL_SetWindowFullscreen(Window_, FullScreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        SDL_ShowCursor(FullScreen_ ? SDL_DISABLE : SDL_ENABLE);
        Dirty_ = true;
    }

    std::deque<std::pair<const TextModeLayout*, CodePageFont>> Fonts_;  // kept where they are
    PngSetting Png_;
    bool VideoUp_ = false;
    bool Closed_ = false;
    SDL_Window* Window_ = nullptr;
    SDL_Renderer* Renderer_ = nullptr;  // with a GPU; else the window's surface
    SDL_Texture* Screen_ = nullptr;
    SDL_Texture* Scaled_ = nullptr;
    int ScreenWidth_ = 0, ScreenHeight_ = 0, ScaledWidth_ = 0, ScaledHeight_ = 0;
    SDL_Surface* Surface_ = nullptr;  // the window's surface as last drawn
    SDL_Surface* Canvas_ = nullptr;   // 0x00RRGGBB pixels for a surface of another format
    int SurfaceWidth_ = 0, SurfaceHeight_ = 0;
    ImageScaler Scaler_;
    bool FullScreen_ = false;
    std::chrono::steady_clock::time_point Epoch_ = std::chrono::steady_clock::now();

    // What the machine showed at the last Present.
    bool HaveSnapshot_ = false;
    std::vector<std::uint8_t> Cells_;
    int Rows_ = 25;
    CursorState Cursor_;
    Adapter Adapter_ = Adapter::Vga;
    const TextModeLayout* Layout_ = nullptr;
    bool BlinkEnabled_ = true;
    bool AnyBlink_ = false;  // cells that blink: bit 7 set while blinking is enabled
    bool CursorVisible_ = false;
    std::uint32_t GeneratorChanges_ = 0;
    const TextModeLayout* ComposedLayout_ = nullptr;
    render::DacPalette Palette_ = render::VgaDacPalette;
    bool SquarePixels_ = false;
    bool OwnFont_ = false;  // the machine's font (Composed_) instead of the mode's ROM font
    CodePageFont Composed_;
    int ComposedCellWidth_ = 0;

    // What the window shows.
    std::vector<std::uint8_t> DrawnCells_;
    bool DrawnCellPhase_ = false;
    bool DrawnCursorPhase_ = false;
    bool DrawnCursorVisible_ = false;
    const TextModeLayout* DrawnLayout_ = nullptr;
    Adapter DrawnAdapter_ = Adapter::Vga;
    CursorState DrawnCursor_;
    bool DrawnBlinkEnabled_ = true;
    std::uint32_t DrawnGeneratorChanges_ = 0;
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

}  // namespace window
