// The one place the window's start changes the process: the environment SDL's start reads, put
// back after it, and the worker that builds the machine meanwhile, with a locale of its own.
#include "platform/frontend/sdl/start_scope.h"

#include <gtest/gtest.h>
#include <langinfo.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <stdexcept>
#include <string>

#include "platform/frontend/sdl/compose_table.h"

namespace ravelton::platform {
namespace {

std::optional<std::thread> NoThread(std::function<void()>) { return std::nullopt; }

std::optional<std::string> Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// The environment the scope is begun in, set for one case and put back after it.
class StartScopeTest : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = std::filesystem::temp_directory_path() / ("ravelton-start-" + std::to_string(::getpid()));
        std::filesystem::create_directories(home_);
        environment_.emplace_back("HOME", home_.c_str());
        environment_.emplace_back("LC_ALL", "C.UTF-8");
        environment_.emplace_back("XCOMPOSEFILE", nullptr);
        environment_.emplace_back("XCOMPOSECACHE", "/somewhere");
        environment_.emplace_back("DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/bus");
    }
    void TearDown() override {
        // Put back last set first, so each variable gets its value from before the case.
        while (!environment_.empty()) environment_.pop_back();
        std::filesystem::remove_all(home_);
    }
    static std::string Contents(const char* path) {
        std::ifstream in(path);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    }

    std::filesystem::path home_;
    std::deque<EnvironmentOverride> environment_;
};

TEST_F(StartScopeTest, SdlReadsTheCodePagesComposeTableAndNoBusWhileItLives) {
    {
        StartScope scope;
        EXPECT_EQ(Variable("DBUS_SESSION_BUS_ADDRESS"), "disabled:");
        if (!scope.ComposeTableInUse()) GTEST_SKIP() << "Xlib's locale files name no UTF-8 compose table for C.UTF-8 here";
        const auto file = Variable("XCOMPOSEFILE");
        ASSERT_TRUE(file);
        const std::string lines = Contents(file->c_str());
        EXPECT_NE(lines.find("<dead_acute> <e>"), std::string::npos);  // é, 82h
        EXPECT_EQ(lines.find("\xE2\x82\xAC"), std::string::npos);      // no €
        EXPECT_EQ(Cp437ComposeLines(lines), lines);
        EXPECT_LT(std::count(lines.begin(), lines.end(), '\n'), 1000);  // of thousands
        // Xlib's cache of parsed tables is off for it.
        EXPECT_EQ(Variable("XCOMPOSECACHE"), "");
    }
    EXPECT_EQ(Variable("XCOMPOSEFILE"), std::nullopt);
    EXPECT_EQ(Variable("XCOMPOSECACHE"), "/somewhere");
    EXPECT_EQ(Variable("DBUS_SESSION_BUS_ADDRESS"), "unix:path=/run/bus");
}

TEST_F(StartScopeTest, AUsersOwnTableOrALocaleThatIsNotUtf8IsLeftAlone) {
    setenv("XCOMPOSEFILE", "/my/own/Compose", 1);
    {
        StartScope scope;
        EXPECT_FALSE(scope.ComposeTableInUse());
        EXPECT_EQ(Variable("XCOMPOSEFILE"), "/my/own/Compose");
        EXPECT_EQ(Variable("XCOMPOSECACHE"), "/somewhere");
    }
    EXPECT_EQ(Variable("XCOMPOSEFILE"), "/my/own/Compose");
    unsetenv("XCOMPOSEFILE");
    std::ofstream(home_ / ".XCompose") << "include \"%L\"\n";
    {
        StartScope scope;
        EXPECT_FALSE(scope.ComposeTableInUse());
        EXPECT_EQ(Variable("XCOMPOSEFILE"), std::nullopt);
    }
    std::filesystem::remove(home_ / ".XCompose");
    setenv("LC_ALL", "C", 1);
    {
        StartScope scope;
        EXPECT_FALSE(scope.ComposeTableInUse());
    }
    // Asking for the user's locale left the process's as it was.
    EXPECT_STREQ(setlocale(LC_ALL, nullptr), "C");
}

// SDL switches the process's locale while it opens the input method: the worker, busy building
// the machine then, keeps the locale the process had.
TEST_F(StartScopeTest, TheWorkRunsBesideWithALocaleOfItsOwn) {
    StartScope scope;
    std::promise<void> switched;
    std::thread::id worker;
    std::string codeset;
    scope.Beside([&] {
        worker = std::this_thread::get_id();
        switched.get_future().wait();
        codeset = nl_langinfo(CODESET);
    });
    ASSERT_TRUE(setlocale(LC_ALL, "C.UTF-8"));
    switched.set_value();
    const std::exception_ptr failure = scope.Join();
    setlocale(LC_ALL, "C");
    EXPECT_FALSE(failure);
    EXPECT_NE(worker, std::this_thread::get_id());
    EXPECT_EQ(codeset, "ANSI_X3.4-1968");
}

TEST_F(StartScopeTest, WithoutAThreadTheWorkRunsHereAtOnce) {
    StartScope scope;
    std::thread::id ranOn;
    locale_t locale = nullptr;
    scope.Beside(
        [&] {
            ranOn = std::this_thread::get_id();
            locale = uselocale(nullptr);
        },
        NoThread);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(locale, LC_GLOBAL_LOCALE);  // SDL's start comes after: nothing to keep apart from
    EXPECT_FALSE(scope.Join());
}

TEST_F(StartScopeTest, WhatTheWorkThrowsComesOutOfTheWait) {
    for (ThreadStart start : {&NewThread, &NoThread}) {
        StartScope scope;
        scope.Beside([] { throw std::runtime_error("drive C: cannot be attached"); }, start);
        const std::exception_ptr failure = scope.Join();
        ASSERT_TRUE(failure);
        EXPECT_THROW(std::rethrow_exception(failure), std::runtime_error);
    }
}

TEST_F(StartScopeTest, EndedOnAnotherThreadItStopsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            auto* scope = new StartScope;
            std::thread([scope] { delete scope; }).join();
        },
        "the window's start was ended on a thread other than its own");
}

}  // namespace
}  // namespace ravelton::platform
