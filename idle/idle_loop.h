#pragma once
// The life of imagesaver-idle once a source is armed: wait on the source and on the
// signals, start and reap the show, end on SIGTERM, SIGINT or SIGHUP.
#include "idle/child_show.h"
#include "idle/idle_session.h"
#include "platform/idle_source.h"

// The signals the loop waits for (SIGCHLD and the ending ones), blocked in the calling
// thread, as a descriptor; -1 when the system refuses.
int BlockedSignalsFd();

// Runs until an ending signal (exit code 0) or the loss of the source (1). A show still
// running then is ended with SIGTERM: the daemon's shows do not outlive it.
int RunIdleLoop(platform::IdleSource& source, IdleSession& session, ChildShow& show, int signals);
