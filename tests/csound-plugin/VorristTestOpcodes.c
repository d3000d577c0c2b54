/* A Csound plug-in library for the tests that load opcodes from a
   document's folder. vorristTestGlobalSet returns 1 when the named Csound
   global variable exists and holds a non-null pointer, else 0.
   vorristTestDie stops the performance with a fatal error in its first
   control period, as some of Csound's own opcodes do. vorristTestHook
   calls, at i-time, the function a test gave vorristTestSetHook (a test
   that opened this library by its path), on the thread that runs the
   engine. */

#include <csdl.h>

typedef struct
{
    OPDS h;
    MYFLT* result;
    STRINGDAT* name;
} GLOBAL_SET;

static int32_t globalSet (CSOUND* csound, GLOBAL_SET* p)
{
    void** slot = (void**) csound->QueryGlobalVariable (csound, p->name->data);
    *p->result = (slot != NULL && *slot != NULL) ? FL (1.0) : FL (0.0);
    return OK;
}

typedef struct
{
    OPDS h;
} DIE;

static int32_t die (CSOUND* csound, DIE* p)
{
    (void) p;
    csound->Die (csound, "%s", "vorristTestDie: a fatal error");
    return OK;
}

typedef void (*TestHook) (void* context);

static TestHook testHook = NULL;
static void* testHookContext = NULL;

PUBLIC void vorristTestSetHook (TestHook hook, void* context)
{
    testHook = hook;
    testHookContext = context;
}

typedef struct
{
    OPDS h;
} HOOK;

static int32_t callHook (CSOUND* csound, HOOK* p)
{
    (void) csound;
    (void) p;

    if (testHook != NULL)
        testHook (testHookContext);

    return OK;
}

static OENTRY localops[] = {
    { "vorristTestGlobalSet", sizeof (GLOBAL_SET), 0, 1, "i", "S", (SUBR) globalSet, NULL, NULL },
    { "vorristTestDie", sizeof (DIE), 0, 2, "", "", NULL, (SUBR) die, NULL },
    { "vorristTestHook", sizeof (HOOK), 0, 1, "", "", (SUBR) callHook, NULL, NULL },
};

LINKAGE
