/* The binary interface of libmpegdll.so, the MP3 decoder library the MPEG player
 * loads at run time. Stands in for the interface of mpegdll.dll.
 *
 * The library exports exactly 19 functions with C linkage, named as in
 * MPEGDLL_EXPORT_NAMES. One stream at a time; every export is called from one
 * thread (the player's GUI thread). Playback runs on a thread of the library's own
 * that signals the end by storing a non-zero byte at the address handed to "Play".
 * After every call "LastError" returns 0 when the call succeeded, else a code of
 * MpegError.
 *
 * Positions and lengths are milliseconds. Booleans are one byte.
 */
#ifndef MPEGDLL_MPEGDLL_H
#define MPEGDLL_MPEGDLL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint8_t MpegBool;

/* Error codes of "LastError". */
enum MpegError {
    MPEG_ERROR_NONE = 0,
    MPEG_ERROR_INTERNAL = 1,     /* decoder could not be set up */
    MPEG_ERROR_MODE = 2,         /* call in the wrong mode */
    MPEG_ERROR_INPUT = 3,        /* stream missing, unreadable or not MPEG audio */
    MPEG_ERROR_NONSEEKABLE = 4,  /* rewind or seek on a non-seekable stream */
    MPEG_ERROR_OUTPUT = 5        /* the output device or file cannot be opened or written */
};

/* Modes of "GetPlayerMode". */
enum MpegPlayerMode {
    MPEG_MODE_CLOSED = 0,
    MPEG_MODE_STOPPED = 1,  /* open, not playing */
    MPEG_MODE_PAUSED = 2,
    MPEG_MODE_PLAYING = 3,
    MPEG_MODE_ENDED = 4     /* played to its end; "ResetPlayerMode" makes it STOPPED */
};

/* Device codes of "SetOutputDevice". */
enum MpegDevice {
    MPEG_DEVICE_WAVEMAPPER = 0,  /* the default sound device */
    MPEG_DEVICE_PCMFILE = 2      /* a WAV file named by "SetOutputDevice" */
};

/* Stream-mode callbacks: each receives the player handed to "Open" first. Seek move
 * methods are 0 from the start, 1 from the current position, 2 from the end. */
typedef void (*MpegOpenStreamProc)(void* player, MpegBool* nonseekable, void** context);
typedef void (*MpegCloseStreamProc)(void* player, void* context);
typedef void (*MpegRestartStreamProc)(void* player, void* context, MpegBool* res);
typedef void (*MpegReadStreamProc)(void* player, void* context, void* buffer, int32_t count,
                                   int32_t* bytesRead, MpegBool* res);
typedef void (*MpegSeekStreamProc)(void* player, void* context, int32_t numbytes,
                                   int32_t moveMethod, int32_t* res);
typedef void (*MpegGetStreamSizeProc)(void* player, void* context, int32_t* res);

/* The exports. "init" returns non-zero in its low byte when the library is ready. */
typedef int32_t (*MpegInitProc)(void);
typedef void (*MpegDeinitProc)(void);
typedef void (*MpegOpenProc)(const char* name, int32_t fromStream, MpegOpenStreamProc open,
                             MpegCloseStreamProc close, MpegRestartStreamProc restart,
                             MpegReadStreamProc read, MpegSeekStreamProc seek,
                             MpegGetStreamSizeProc size, void* player);
typedef void (*MpegPauseProc)(int32_t resume); /* 0 pauses, 1 resumes */
typedef void (*MpegRestartProc)(void);
typedef void (*MpegStopProc)(void);
typedef void (*MpegSetPriorityProc)(int32_t priority);
typedef void (*MpegSetOutputDeviceProc)(int32_t device, const char* fileName);
/* Non-zero result: playback did not start. endPos 0 plays to the end. */
typedef int32_t (*MpegPlayProc)(int32_t startPos, int32_t endPos, uint8_t* endReached);
typedef void (*MpegCloseProc)(void);
typedef int32_t (*MpegGetFrequencyProc)(void);
typedef int32_t (*MpegGetBitrateProc)(void);
typedef int32_t (*MpegGetLayerProc)(void);
typedef int32_t (*MpegGetPlayerModeProc)(void);
typedef int32_t (*MpegGetCurrentPosProc)(void);
typedef int32_t (*MpegGetLengthProc)(void);
typedef void (*MpegResetPlayerModeProc)(void);
typedef int32_t (*MpegSeekProc)(int32_t pos);
typedef int32_t (*MpegLastErrorProc)(void);

#define MPEGDLL_EXPORT_COUNT 19

#ifdef __cplusplus
}
#endif

#endif
