#pragma once
// A virtual X server of the test's own (Xvfb, 1024 x 768 x 24 unless told
// otherwise, on a display it finds free itself), programs of the project started on it, real input
// through xdotool and the server's own picture through xwd. Everything is
// bounded: the server must answer within 10 s, and whatever is still
// running at the end is killed.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/on_path.h"
#include "tests/support/temp_folder.h"
#include "tests/support/xwd_picture.h"

extern char** environ;

namespace travonel_test {

// Why X input tests cannot run here; empty when they can.
inline std::string MissingXInput()
{
    for (const char* program : {"Xvfb", "xdotool", "xwd"}) {
        if (!OnPath(program))
            return std::string(program) + " is not installed";
    }
    return std::string();
}

class cXSession {
public:
    // The shots go into the folder (a host path); the screen is Xvfb's
    // width x height x depth.
    explicit cXSession(std::string folder, const std::string& screen = "1024x768x24") : mFolder(std::move(folder))
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        const std::string fd = std::to_string(fds[1]);
        mServer = ::fork();
        if (mServer == 0) {
            ::close(fds[0]);
            Quiet("/dev/null");
            // Without -noreset the server resets whenever its last client
            // leaves, and a reset drops a client that is connecting just
            // then: a program starting while a shot's xwd ends.
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                     "-noreset", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        // The server writes its display number once it takes connections.
        std::string number;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (mServer > 0 && std::chrono::steady_clock::now() < end) {
            pollfd p{fds[0], POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0)
                continue;
            char c = 0;
            if (::read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        ::close(fds[0]);
        if (!number.empty())
            mDisplay = ":" + number;
    }
    cXSession(const cXSession&) = delete;
    cXSession& operator=(const cXSession&) = delete;

    ~cXSession()
    {
        for (pid_t pid : mPrograms)
            End(pid, SIGKILL);
        if (mServer > 0)
            End(mServer, SIGTERM);
    }

    bool Ok() const { return !mDisplay.empty(); }
    const std::string& Display() const { return mDisplay; }

    // Starts the program (argv[0] a path) on this display with the extra
    // VAR=value words, without the headless switch of the test runs; its
    // output goes to the log file. The process id, or -1.
    pid_t Start(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& log)
    {
        std::vector<std::string> words = env;
        words.push_back("DISPLAY=" + mDisplay);
        // SDL's X libraries keep memory to the end.
        words.push_back("ASAN_OPTIONS=detect_leaks=0");
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string word = *e;
            const std::string name = word.substr(0, word.find('='));
            bool replaced = name == "TRAVONEL_HEADLESS";
            for (const std::string& w : words)
                replaced = replaced || w.compare(0, name.size() + 1, name + "=") == 0;
            if (!replaced)
                words.push_back(word);
        }
        std::vector<char*> args, envp;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (const std::string& w : words)
            envp.push_back(const_cast<char*>(w.c_str()));
        envp.push_back(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            Quiet(log.c_str());
            ::execve(args[0], args.data(), envp.data());
            ::_exit(127);
        }
        if (pid > 0)
            mPrograms.push_back(pid);
        return pid;
    }

    // The program's wait status once it ended, or -1 when it still ran
    // after the time (it is killed then).
    int WaitForExit(pid_t pid, std::chrono::milliseconds within)
    {
        const auto end = std::chrono::steady_clock::now() + within;
        for (;;) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                Forget(pid);
                return status;
            }
            if (std::chrono::steady_clock::now() >= end)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        End(pid, SIGKILL);
        Forget(pid);
        return -1;
    }

    // Runs xdotool with the words (real input of the X server).
    bool Xdo(const std::string& words) const
    {
        return std::system(("DISPLAY=" + mDisplay + " xdotool " + words + " >/dev/null 2>&1").c_str()) == 0;
    }
    bool Click(int x, int y) const
    {
        return Xdo("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
    }

    // The whole screen as the server shows it now (empty when xwd failed);
    // after ShootWindow, that window's picture alone.
    cXwdPicture Shot() const
    {
        const std::string path = mFolder + "/screen.xwd";
        const std::string what = mShotWindow != 0 ? "-id " + std::to_string(mShotWindow) : std::string("-root");
        if (std::system(("DISPLAY=" + mDisplay + " xwd " + what + " -silent -out '" + path + "' 2>/dev/null").c_str()) !=
            0)
            return cXwdPicture();
        return cXwdPicture::Load(path);
    }
    // The X window later shots take (0: the whole screen again).
    void ShootWindow(unsigned long window) { mShotWindow = window; }

    // Shots until one answers true, for at most the time; the last shot
    // and whether it did.
    template <class Pred>
    bool WaitForShot(Pred&& pred, std::chrono::milliseconds within, cXwdPicture* last = nullptr) const
    {
        const auto end = std::chrono::steady_clock::now() + within;
        for (;;) {
            cXwdPicture shot = Shot();
            const bool met = !shot.Empty() && pred(shot);
            if (last != nullptr)
                *last = std::move(shot);
            if (met)
                return true;
            if (std::chrono::steady_clock::now() >= end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // When an input was sent and when a shot first showed its effect.
    struct InputTimes {
        std::chrono::steady_clock::time_point sent;
        std::chrono::steady_clock::time_point seen;
    };

    // Sends the input (xdotool's words) and waits for a shot that shows its
    // effect; prints the time from the input to that shot (an upper bound:
    // each shot takes its own time, printed with it).
    template <class Pred>
    bool Follows(const char* what, const std::string& input, Pred&& pred, std::chrono::milliseconds within,
                 cXwdPicture* last = nullptr, InputTimes* times = nullptr) const
    {
        if (!Xdo(input))
            return false;
        InputTimes t;
        t.sent = std::chrono::steady_clock::now();
        const bool met = WaitForShot(pred, within, last);
        t.seen = std::chrono::steady_clock::now();
        if (met) {
            Shot();
            std::printf("picture after %s: %lld ms (a shot takes %lld ms)\n", what, Ms(t.seen - t.sent),
                        Ms(std::chrono::steady_clock::now() - t.seen));
        }
        if (times != nullptr)
            *times = t;
        return met;
    }

    static long long Ms(std::chrono::steady_clock::duration d)
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
    }

private:
    static void Quiet(const char* path)
    {
        const int out = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
            ::close(out);
        }
    }
    static void End(pid_t pid, int signal)
    {
        ::kill(pid, signal);
        for (int i = 0; i < 250; ++i) {
            if (::waitpid(pid, nullptr, WNOHANG) == pid)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    void Forget(pid_t pid)
    {
        for (auto it = mPrograms.begin(); it != mPrograms.end(); ++it) {
            if (*it == pid) {
                mPrograms.erase(it);
                return;
            }
        }
    }

    std::string mFolder;
    std::string mDisplay;
    unsigned long mShotWindow = 0;
    pid_t mServer = -1;
    std::vector<pid_t> mPrograms;
};

// A fixture's own server, started from its SetUp in the test's folder: the
// test is skipped where X input tests cannot run here, and fails where the
// folder or the server is missing (then the caller's SetUp is to return).
inline void StartXSession(const cTestTempFolder& folder, std::unique_ptr<cXSession>* x,
                          const std::string& screen = "1024x768x24")
{
    const std::string missing = MissingXInput();
    if (!missing.empty())
        GTEST_SKIP() << missing;
    ASSERT_TRUE(folder.Ok());
    *x = std::make_unique<cXSession>(folder.Host(), screen);
    ASSERT_TRUE((*x)->Ok()) << "Xvfb did not start";
}

}  // namespace travonel_test
