// What the panel window and capture tests share: PNG files read as RGB, and a virtual X server.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>
#include <sys/types.h>

#include "e2e/PresentRunSupport.h"

namespace paneltest {

using Env = std::map<std::string, std::string>;
// Starts the tool in the driver's temporary folder, as scenetest::startInFolder, with more variables.
std::unique_ptr<vrdtest::InteractiveProcess> startWithEnv(const vrdtest::SimFiles& sim,
                                                          const std::vector<std::string>& args,
                                                          const Env& extra);
// The same, and then types each step's keys once the display has shown that many frames in all.
vrdtest::ProcessResult runWithEnv(const vrdtest::SimFiles& sim, const std::vector<std::string>& args,
                                  const Env& extra, const std::vector<scenetest::KeyStep>& steps);

// An 8-bit RGB or RGBA PNG as RGB; empty (0 x 0) when the file is not a PNG.
scenetest::Bitmap readPng(const std::string& path);

// Xvfb on a free display number, stopped on destruction.
class VirtualDisplay {
  public:
    VirtualDisplay(int width, int height);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool running() const { return !m_name.empty(); }
    const std::string& name() const { return m_name; }  // ":N"
    // What a client of this screen gets: its DISPLAY, and a session bus address that does not exist
    // (this screen has no bus). Without one, SDL's video start has D-Bus fork the tool to launch a
    // bus, and under ASan that child can hang on the sanitizer's allocator lock before it execs.
    Env clientEnv() const;
    // The whole screen through ImageMagick's import; empty on failure.
    scenetest::Bitmap grab(const vrdtest::TempDir& dir) const;

  private:
    pid_t m_pid = -1;
    std::string m_name;
};

}  // namespace paneltest
