#pragma once
// The services of the operating system that the core reaches, gathered in one place.
// The product installs the Qt/Linux implementations at start-up (platform/qt,
// platform/linux); tests install those of platform/testing. The core reads them
// through Services() and never includes an OS or Qt header.
namespace platform {

class Clock;
class TimerFactory;
class GuiThread;
class LibraryLoader;
class Registry;
class PasswordProvider;
class InstanceLock;
class FileOwnership;
class BackgroundWork;
class MediaPlayerFactory;
class Desktop;
class Locale;

struct ServiceSet {
    Clock* clock = nullptr;
    TimerFactory* timers = nullptr;
    GuiThread* gui = nullptr;
    LibraryLoader* libraries = nullptr;
    Registry* registry = nullptr;
    PasswordProvider* passwords = nullptr;
    InstanceLock* instanceLock = nullptr;
    FileOwnership* files = nullptr;
    BackgroundWork* background = nullptr;
    MediaPlayerFactory* mediaPlayers = nullptr;
    Desktop* desktop = nullptr;
    Locale* locale = nullptr;
};

// The installed services. Pointers not installed are null.
ServiceSet& Services();
// Replaces the installed services; returns the previous set (tests restore it).
ServiceSet InstallServices(const ServiceSet& set);

}  // namespace platform
