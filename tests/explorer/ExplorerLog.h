#pragma once

// What the program under exploration prints on its standard error, read back line by line
// after each step; sanitizer reports still go to the real standard error, preceded by the
// taps that led to them.

#include <string>
#include <vector>

class ExplorerLog {
  public:
    ExplorerLog() = default;
    ExplorerLog(const ExplorerLog&) = delete;
    ExplorerLog& operator=(const ExplorerLog&) = delete;
    ~ExplorerLog() { stop(); }

    void start();
    void stop();
    // The complete lines printed since the last call.
    std::vector<std::string> newLines();

  private:
    int saved_ = -1;  // the real standard error
    int file_ = -1;
    int reader_ = -1;
    std::string pending_;
};

// The taps that led to the step under way, told when the process dies of a crash or a
// sanitizer report.
void explorerCurrentPath(const std::string& path);
