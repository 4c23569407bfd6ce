#pragma once
// The words the dialog uses when the settings file could not be written.
#include <string>

#include <QString>

// Why writing fileName failed, for the user: the system's reason (errorNumber, the errno
// the failed write left), or what is wrong with the file or its folder when the system
// gave none (a settings file that could not be read at start is never replaced).
QString SaveFailureReason(const std::string& fileName, int errorNumber);

// The whole message: that the settings were not saved, where, and why.
QString SaveFailureMessage(const std::string& fileName, int errorNumber);
