// A window of another program on the test's display: a plain X client, outside Qt.
#pragma once

#include <memory>

namespace agendo::ui::test {

class OtherProgramWindow {
public:
    OtherProgramWindow();
    ~OtherProgramWindow();
    OtherProgramWindow(const OtherProgramWindow&) = delete;
    OtherProgramWindow& operator=(const OtherProgramWindow&) = delete;

    // Gives it the keyboard, as the user does who switches to it.
    void takeKeyboard();
    // Whether it has the keyboard now.
    bool hasKeyboard();
    // Whether the keyboard left it since it took it, for however short a time.
    bool lostKeyboard();

private:
    struct Connection;
    std::unique_ptr<Connection> x_;
};

}  // namespace agendo::ui::test
