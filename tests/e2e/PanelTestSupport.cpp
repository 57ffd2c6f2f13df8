/*
 * Starts the tool under test with a chosen environment and types its keys by frame count, reads
 * PNG files into bitmaps, and runs a virtual X server whose screen can be grabbed. runWithEnv
 * builds on startWithEnv, and grab hands its screenshot to readPng. A VirtualDisplay has a name
 * only once the server has reported its number, so callers check running() before using clientEnv
 * or grab.
 */
#include "e2e/PanelTestSupport.h"

#include <gtest/gtest.h>
#include <spng.h>

#include <filesystem>

#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace paneltest {

std::unique_ptr<vrdtest::InteractiveProcess> startWithEnv(const vrdtest::SimFiles& sim,
                                                          const std::vector<std::string>& args,
                                                          const Env& extra) {
    Env env = sim.env();
    // A variable in both maps takes the value from extra.
    for (const auto& [name, value] : extra) env[name] = value;
    // The stripe and image commands dump into the working folder.
    const std::filesystem::path before = std::filesystem::current_path();
    // The child inherits the working folder when it is spawned, so the change is needed only
    // around the constructor. It applies to the whole test process, so no other thread should rely
    // on relative paths meanwhile.
    std::filesystem::current_path(sim.dir.path());
    auto tool = std::make_unique<vrdtest::InteractiveProcess>(vrdtest::toolPath(), args, env);
    std::filesystem::current_path(before);
    return tool;
}

vrdtest::ProcessResult runWithEnv(const vrdtest::SimFiles& sim, const std::vector<std::string>& args,
                                  const Env& extra, const std::vector<scenetest::KeyStep>& steps) {
    const std::unique_ptr<vrdtest::InteractiveProcess> tool = startWithEnv(sim, args, extra);
    for (const scenetest::KeyStep& step : steps) {
        // A missed frame count fails the test without leaving the loop, so the later keys, usually
        // the closing q, are still sent.
        EXPECT_TRUE(scenetest::waitForScanouts(sim, step.frames))
            << step.frames << " frames did not reach the display";
        tool->send(step.keys);
    }
    return tool->finish();
}

scenetest::Bitmap readPng(const std::string& path) {
    scenetest::Bitmap bitmap;
    const std::string bytes = vrdtest::readFile(path);
    std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> context(spng_ctx_new(0), &spng_ctx_free);
    spng_ihdr header{};
    size_t size = 0;
    if (spng_set_png_buffer(context.get(), bytes.data(), bytes.size()) ||
        spng_get_ihdr(context.get(), &header) || spng_decoded_image_size(context.get(), SPNG_FMT_RGB8, &size))
        return bitmap;
    std::vector<uint8_t> rgb(size);
    if (spng_decode_image(context.get(), rgb.data(), size, SPNG_FMT_RGB8, 0))
        return bitmap;
    // The size is set only after decoding succeeds, so every earlier return gives a 0 x 0 bitmap.
    bitmap.width = header.width;
    bitmap.height = header.height;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) bitmap.pixels.push_back({rgb[i], rgb[i + 1], rgb[i + 2]});
    return bitmap;
}

VirtualDisplay::VirtualDisplay(int width, int height) {
    int numberPipe[2];
    if (pipe(numberPipe) != 0)
        return;
    // Xvfb picks a free display number and writes it to the descriptor given.
    const std::string fd = std::to_string(numberPipe[1]);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp"};
    std::vector<char*> argv;
    // argv points into the strings of args, which must stay unchanged until the spawn.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, numberPipe[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's copy closed, the read below sees end of file if the server exits without
    // writing a number.
    close(numberPipe[1]);
    if (spawned != 0) {
        m_pid = -1;
        close(numberPipe[0]);
        return;
    }
    char number[16] = {};
    size_t got = 0;
    while (got < sizeof number - 1) {
        const ssize_t n = read(numberPipe[0], number + got, sizeof number - 1 - got);
        if (n <= 0)
            break;
        got += size_t(n);
        if (number[got - 1] == '\n')
            break;
    }
    close(numberPipe[0]);
    // "99\n" gives got = 3 and the name ":99"; a lone newline or nothing leaves the name empty,
    // and running() false.
    if (got > 1)
        m_name = ":" + std::string(number, got - 1);
}

VirtualDisplay::~VirtualDisplay() {
    // After a failed start m_pid is -1, and kill(-1) would signal every process the user may
    // signal.
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
}

Env VirtualDisplay::clientEnv() const {
    return {{"DISPLAY", m_name}, {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"}};
}

scenetest::Bitmap VirtualDisplay::grab(const vrdtest::TempDir& dir) const {
    const std::string file = dir.file("screen.png");
    const vrdtest::ProcessResult result =
        vrdtest::runProcess("/usr/bin/import", {"-window", "root", "png:" + file}, {{"DISPLAY", m_name}});
    if (result.exitCode != 0)
        return {};
    return readPng(file);
}

}  // namespace paneltest
