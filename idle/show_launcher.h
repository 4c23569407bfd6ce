#pragma once
// What the idle session starts: the saver's show, a child process in the product, a
// recording in the tests.
class ShowLauncher {
public:
    virtual ~ShowLauncher() = default;
    // Starts the show; false (the reason said on stderr) when it could not be started.
    virtual bool Start() = 0;
};
