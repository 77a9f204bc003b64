#pragma once

// What this process prints on its standard output and error (the local world's lines, the
// application's), kept in a file while the recorder lives, and the check that no printed line
// carries a secret's value: whatever a program prints may end in another program's log (the
// browser that started it keeps its standard error).

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace localservicetest {

class PrintedLines {
  public:
    explicit PrintedLines(std::filesystem::path file) : file_(std::move(file)) {
        flushAll();
        std::FILE* sink = std::fopen(file_.c_str(), "w");
        if (!sink)
            return;
        saved_[0] = ::dup(1);
        saved_[1] = ::dup(2);
        ::dup2(::fileno(sink), 1);
        ::dup2(::fileno(sink), 2);
        std::fclose(sink);
    }
    ~PrintedLines() { stop(); }
    PrintedLines(const PrintedLines&) = delete;
    PrintedLines& operator=(const PrintedLines&) = delete;

    // The streams go back where they went; what was printed meanwhile.
    std::string stop() {
        flushAll();
        for (int stream : {0, 1}) {
            if (saved_[stream] >= 0) {
                ::dup2(saved_[stream], stream + 1);
                ::close(saved_[stream]);
                saved_[stream] = -1;
            }
        }
        std::ifstream in(file_, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

  private:
    static void flushAll() {
        std::cout.flush();
        std::cerr.flush();
        std::fflush(nullptr);
    }
    std::filesystem::path file_;
    int saved_[2] = {-1, -1};
};

// What one program (or this process) printed on a journey.
struct Printed {
    std::string who;
    std::string text;
};
// A secret a journey handled: the name of its parameter and its value.
struct Secret {
    std::string name;
    std::string value;
};

// No printed line carries the value of a secret.
inline void expectNoSecretPrinted(const std::vector<Printed>& printed,
                                  const std::vector<Secret>& secrets) {
    for (const auto& secret : secrets) {
        ASSERT_FALSE(secret.value.empty()) << secret.name << ": the journey saw no value";
        for (const auto& [who, text] : printed) {
            EXPECT_EQ(text.find(secret.value), std::string::npos)
                << who << " printed the value of " << secret.name << ":\n"
                << text;
        }
    }
}

}  // namespace localservicetest
