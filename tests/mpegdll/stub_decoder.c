/* A decoder library with all but one export: OMIT names the one left out. Every
 * function does nothing; the player must refuse the library before calling any. */
#include <stdint.h>

#define EXPORT __attribute__((visibility("default")))
#define STUB(name) EXPORT int32_t name(void) { return 1; }

#define OMIT_init_init 1
#define OMIT_deinit_deinit 1
#define OMIT_GetLayer_GetLayer 1
#define OMIT_LastError_LastError 1
#define CAT3(a, b, c) a##b##_##c
#define IS_OMITTED(name, omit) CAT3(OMIT_, name, omit)

#if !IS_OMITTED(init, OMIT)
STUB(init)
#endif
#if !IS_OMITTED(deinit, OMIT)
STUB(deinit)
#endif
#if !IS_OMITTED(GetLayer, OMIT)
STUB(GetLayer)
#endif
#if !IS_OMITTED(LastError, OMIT)
STUB(LastError)
#endif
STUB(Open)
STUB(Pause)
STUB(Restart)
STUB(Stop)
STUB(SetPriority)
STUB(SetOutputDevice)
STUB(Play)
STUB(Close)
STUB(GetFrequency)
STUB(GetBitrate)
STUB(GetPlayerMode)
STUB(GetCurrentPos)
STUB(GetLength)
STUB(ResetPlayerMode)
STUB(Seek)
