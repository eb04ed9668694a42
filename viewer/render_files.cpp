#include "viewer/render_files.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

#include "platform/backend/tables.h"
#include "platform/display/quoted_name.h"
#include "platform/display/utf8.h"
#include "platform/pc/pc.h"
#include "platform/render/cell_render.h"
#include "platform/render/rom_fonts.h"

namespace viewer {

namespace {

// The VGA's 80x25 in 8-dot cells, for art that asks for them: the VGA's own 8-dot ROM font.
constexpr render::TextModeLayout Vga8DotLayout = {
    8, 16, "Px_IBM_VGA8.ttf", "Px IBM VGA8", "fonts-pc", "ZOLTA_FONT16", false};

// The ROM fonts this process has loaded, by their layout, with the error of one that failed.
struct LoadedFont {
    bool Loaded = false;
    render::CodePageFont Font;
    std::string Error;
};
std::map<const render::TextModeLayout*, LoadedFont> Fonts;

const LoadedFont& RomFont(const render::TextModeLayout& layout)
{
    LoadedFont& loaded = Fonts[&layout];
    if (!loaded.Loaded && loaded.Error.empty() && !render::LoadLayoutFont(layout, loaded.Font, loaded.Error))
        loaded.Error = loaded.Error.empty() ? "the font did not load" : loaded.Error;
    loaded.Loaded = loaded.Error.empty();
    return loaded;
}

// Code page 437 text (SAUCE's) as UTF-8 for the PNG's text chunks.
std::string Utf8Of(const std::string& cp437)
{
    std::string text;
    for (unsigned char c : cp437) {
        char bytes[display::MaxUtf8Bytes];
        text.append(bytes, display::EncodeUtf8(backend::Cp437ToUnicode[c], bytes));
    }
    return text;
}

// The cells with each one's own colours (Tundra): drawn with colour 1 on 0 everywhere, then
// each cell's pixels take its foreground and background.
bool DrawTrueColours(const formats::ArtImage& image, render::CellView view, render::RgbImage& rgb, std::string& error)
{
    std::vector<std::uint8_t> cells(image.Cells.size() * 2);
    for (std::size_t i = 0; i < image.Cells.size(); ++i) {
        cells[i * 2] = image.Cells[i].Character;
        cells[i * 2 + 1] = 0x01;
    }
    view.Cells = cells.data();
    render::IndexedImage mask;
    if (!render::DrawCells(view, mask)) {
        render::CheckView(view, error);
        return false;
    }
    rgb.Width = mask.Width;
    rgb.Height = mask.Height;
    rgb.Pixels.resize(mask.Pixels.size());
    const int cellWidth = mask.Width / image.Width, cellHeight = mask.Height / image.Height;
    auto rgbOf = [](formats::TrueColour c) {
        return static_cast<std::uint32_t>(c.Red) << 16 | static_cast<std::uint32_t>(c.Green) << 8 | c.Blue;
    };
    for (int y = 0; y < mask.Height; ++y) {
        for (int x = 0; x < mask.Width; ++x) {
            const std::size_t cell = static_cast<std::size_t>(y / cellHeight) * image.Width + x / cellWidth;
            const std::size_t at = static_cast<std::size_t>(y) * mask.Width + x;
            rgb.Pixels[at] = rgbOf(mask.Pixels[at] ? image.Foreground[cell] : image.Background[cell]);
        }
    }
    return true;
}

}  // namespace

bool EncodeArtPng(const FileArt& art, const ViewerSettings& settings, std::vector<std::uint8_t>& png,
                  std::string& error)
{
    const formats::ArtImage& image = art.Image;
    if (image.Width <= 0 || image.Height <= 0) {
        error = "no cells to draw";
        return false;
    }
    static_assert(sizeof(formats::ArtCell) == 2, "cells as the text memory holds them");
    render::CellView view;
    view.Cells = reinterpret_cast<const std::uint8_t*>(image.Cells.data());
    view.Columns = image.Width;
    view.Rows = image.Height;
    view.Monochrome = CurrentAdapter() == Adapter::Monochrome;
    view.BlinkOn = true;
    view.BlinkEnabled = !image.NonBlink;
    if (image.Palette) {
        for (std::size_t i = 0; i < view.Palette.size(); ++i)
            view.Palette[i] = {(*image.Palette)[i].Red, (*image.Palette)[i].Green, (*image.Palette)[i].Blue};
    }

    // The dots the record asks for, by its letter spacing or its font (8 for IBM EGA, 9 for IBM VGA).
    const int spacing = art.Asked.Dots;
    render::CodePageFont fileFont;
    if (image.Font) {
        // The file's own font, in 8-dot cells unless its SAUCE asks for 9.
        if (!render::FontFromBitmap(image.Font->Glyphs.data(), image.Font->Glyphs.size(), image.Font->Height,
                                    image.Font->Characters, fileFont, error))
            return false;
        view.Font = &fileFont;
        view.CellWidth = spacing == 9 ? 9 : 0;
    } else {
        const render::TextModeLayout& layout = render::LayoutOf(CurrentAdapter(), art.Rows);
        const bool vga8 = spacing == 8 && &layout == &render::LayoutOf(Adapter::Vga, 25);
        const LoadedFont& rom = RomFont(vga8 ? Vga8DotLayout : layout);
        if (!rom.Loaded) {
            error = rom.Error;
            return false;
        }
        fileFont = rom.Font;
        // 8-dot cells of a 9-dot font leave out its 9th column; 9-dot cells of an 8-dot font
        // add the one the hardware adds.
        if (spacing == 8) fileFont.Width = 8;
        if (spacing == 9 && fileFont.Width == 8 && !render::FitFontToCell(fileFont, 9, fileFont.Height, error))
            return false;
        view.Font = &fileFont;
    }

    render::PngOptions options;
    options.Scale = settings.Scale;
    options.LegacyAspect = art.Asked.LegacyAspect;
    if (art.Sauce.Present) {
        options.Title = Utf8Of(art.Sauce.Title);
        options.Author = Utf8Of(art.Sauce.Author);
        options.Group = Utf8Of(art.Sauce.Group);
    }
    if (!image.Foreground.empty()) {
        render::RgbImage rgb;
        return DrawTrueColours(image, view, rgb, error) && render::EncodePng(rgb, options, png, error);
    }
    render::IndexedImage indexed;
    if (!render::DrawCells(view, indexed)) {
        render::CheckView(view, error);
        return false;
    }
    return render::EncodePng(indexed, options, png, error);
}

namespace {

struct RenderTask {
    ArtFile File;
    std::string Output;
};

// A worker's share of the tasks: every Count-th from First, and how far its reports have come.
struct Worker {
    pid_t Process = -1;
    int Reports = -1;  // the read end of its report pipe
    std::vector<std::size_t> Share;
    std::size_t Done = 0;  // tasks of the share reported
    std::string Pending;   // a report line not yet whole
};

// Why a target may not be replaced, empty when it may: only a regular file with no other name
// is, so that no link is followed and no other name's file changes.
std::string RefusalOf(const std::string& path)
{
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return errno == ENOENT ? std::string() : std::strerror(errno);
    if (S_ISLNK(status.st_mode)) return "a symbolic link: not replaced";
    if (!S_ISREG(status.st_mode)) return "not a regular file: not replaced";
    if (status.st_nlink > 1) return "a file with other hard links: not replaced";
    return {};
}

// A new file beside the target, of a name nobody had: never an existing file or a link.
int CreateTemporary(const std::string& path, std::string& temporary)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = path + "." + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".part";
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool WriteWhole(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error)
{
    if (const std::string refusal = RefusalOf(path); !refusal.empty()) {
        error = display::QuotedName(path) + ": " + refusal;
        return false;
    }
    // Written beside its name and renamed when whole, so a failed write leaves no half image; the
    // rename replaces the name itself, never what a link put there since would point to.
    std::string temporary;
    const int fd = CreateTemporary(path, temporary);
    bool written = fd >= 0;
    for (std::size_t done = 0; written && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        written = n > 0;
        if (written) done += static_cast<std::size_t>(n);
    }
    if (fd >= 0 && ::close(fd) != 0) written = false;
    if (written && ::rename(temporary.c_str(), path.c_str()) != 0) written = false;
    if (!written) {
        error = display::QuotedName(path) + ": " + std::strerror(errno);
        if (fd >= 0) ::unlink(temporary.c_str());
    }
    return written;
}

bool RenderTaskFile(const RenderTask& task, const ViewerSettings& settings, std::string& error)
{
    FileArt art;
    std::vector<std::uint8_t> png;
    return ReadFileArt(task.File, settings, art, error) && EncodeArtPng(art, settings, png, error) &&
           WriteWhole(task.Output, png, error);
}

void PutReport(int fd, std::size_t task, bool ok, const std::string& error)
{
    std::string line = std::to_string(task) + (ok ? " +" : " -") + error;
    std::replace(line.begin(), line.end(), '\n', ' ');
    line += '\n';
    for (std::size_t done = 0; done < line.size();) {
        const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ::_exit(1);  // the run has gone
        done += static_cast<std::size_t>(n);
    }
}

// Starts a worker on its share from the first task not reported.
void StartWorker(Worker& worker, const std::vector<RenderTask>& tasks, const ViewerSettings& settings)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        worker.Process = -1;
        return;
    }
    std::fflush(nullptr);
    const pid_t process = ::fork();
    if (process == 0) {
        ::close(ends[0]);
        for (std::size_t i = worker.Done; i < worker.Share.size(); ++i) {
            std::string error;
            const bool ok = RenderTaskFile(tasks[worker.Share[i]], settings, error);
            PutReport(ends[1], worker.Share[i], ok, error);
        }
        ::_exit(0);
    }
    ::close(ends[1]);
    worker.Process = process;
    worker.Reports = process < 0 ? -1 : ends[0];
    if (process < 0) ::close(ends[0]);
}

std::string ExitText(int status)
{
    if (WIFSIGNALED(status)) return "reading it ended the process (signal " + std::to_string(WTERMSIG(status)) + ")";
    return "reading it failed (DOS error " + std::to_string(WEXITSTATUS(status)) + ")";
}

int CoreCount()
{
    const long cores = ::sysconf(_SC_NPROCESSORS_ONLN);
    return cores > 0 ? static_cast<int>(cores) : 1;
}

}  // namespace

int RenderFiles(const ViewerSettings& settings)
{
    const std::string& programName = settings.ProgramName;
    std::vector<ArtFile> files;
    if (!ArtFilesToWrite(settings, files)) return 1;
    std::string target = settings.RenderTarget;
    struct stat status {};
    const bool folder = target.back() == '/' || (stat(target.c_str(), &status) == 0 && S_ISDIR(status.st_mode));
    if (!folder && files.size() > 1) {
        std::fprintf(stderr, "%s: --render=%s writes one file: give a folder (ending in /) for %zu files\n",
                     programName.c_str(), display::EscapedText(target).c_str(), files.size());
        return UsageExitCode;
    }
    if (folder) {
        if (target.back() != '/') target += '/';
        if (::mkdir(target.c_str(), 0777) != 0 && errno != EEXIST) {
            std::fprintf(stderr, "%s: %s: %s\n", programName.c_str(), display::QuotedName(target).c_str(),
                         std::strerror(errno));
            return 1;
        }
    }
    std::vector<RenderTask> tasks;
    for (const ArtFile& file : files) {
        const std::string name = settings.FromStandardInput ? std::string("stdin") : file.Host;
        tasks.push_back({file, folder ? target + name + ".png" : target});
    }

    const auto jobs = static_cast<std::size_t>(settings.Jobs > 0 ? settings.Jobs : CoreCount());
    std::vector<Worker> workers(std::min(jobs, tasks.size()));
    for (std::size_t i = 0; i < tasks.size(); ++i) workers[i % workers.size()].Share.push_back(i);
    for (Worker& worker : workers) StartWorker(worker, tasks, settings);

    std::vector<std::string> failures(tasks.size());
    std::vector<bool> failed(tasks.size(), false);
    std::size_t reported = 0;
    const bool progress = ::isatty(2);
    auto note = [&](std::size_t task, bool ok, const std::string& why) {
        ++reported;
        if (!ok) {
            failed[task] = true;
            failures[task] = why;
        }
        if (progress) std::fprintf(stderr, "\rrender %zu/%zu files", reported, tasks.size());
    };
    for (;;) {
        std::vector<pollfd> waits;
        std::vector<Worker*> waiting;
        for (Worker& worker : workers) {
            if (worker.Reports < 0) continue;
            waits.push_back({worker.Reports, POLLIN, 0});
            waiting.push_back(&worker);
        }
        if (waits.empty()) break;
        if (::poll(waits.data(), waits.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (std::size_t w = 0; w < waits.size(); ++w) {
            if (!waits[w].revents) continue;
            Worker& worker = *waiting[w];
            char buffer[4096];
            const ssize_t n = ::read(worker.Reports, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n > 0) {
                worker.Pending.append(buffer, static_cast<std::size_t>(n));
                for (std::size_t end; (end = worker.Pending.find('\n')) != std::string::npos;) {
                    const std::string line = worker.Pending.substr(0, end);
                    worker.Pending.erase(0, end + 1);
                    const std::size_t space = line.find(' ');
                    if (space == std::string::npos || space + 1 >= line.size()) continue;
                    note(std::stoul(line.substr(0, space)), line[space + 1] == '+', line.substr(space + 2));
                    ++worker.Done;
                }
                continue;
            }
            // The worker is done, or it ended on a file: that file failed, the rest get a new one.
            ::close(worker.Reports);
            worker.Reports = -1;
            int exitStatus = 0;
            while (::waitpid(worker.Process, &exitStatus, 0) < 0 && errno == EINTR) {}
            if (worker.Done < worker.Share.size()) {
                note(worker.Share[worker.Done], false, ExitText(exitStatus));
                ++worker.Done;
                if (worker.Done < worker.Share.size()) StartWorker(worker, tasks, settings);
            }
        }
    }
    // Shares no worker could be started for.
    for (Worker& worker : workers)
        for (; worker.Done < worker.Share.size(); ++worker.Done)
            note(worker.Share[worker.Done], false, "no process to read it");
    if (progress) std::fputc('\n', stderr);

    int exitCode = 0;
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        if (!failed[i]) continue;
        std::fprintf(stderr, "%s: %s: %s\n", programName.c_str(), display::QuotedName(tasks[i].File.Host).c_str(),
                     failures[i].c_str());
        exitCode = 1;
    }
    return exitCode;
}

}  // namespace viewer
