/* Counts the calls a thread makes, inside a watched stretch of code, to the
 * functions that can allocate, wait or enter the kernel: the allocator,
 * operator new and delete, pthread_mutex_lock, semaphores and sleeps, and the
 * common system-call wrappers. A program that links call_watch defines these
 * functions itself (and exports them), so every library it loads, including
 * ones opened with dlopen, calls them first; they count and then forward to
 * the C library.
 *
 * Only calls made on the thread that opened the watch, between
 * call_watch_begin() and call_watch_end(), are counted. */
#ifndef GATECOMP_REALTIME_CALL_WATCH_H
#define GATECOMP_REALTIME_CALL_WATCH_H

#ifdef __cplusplus
extern "C" {
#endif

enum CallKind {
    CALL_MALLOC,
    CALL_CALLOC,
    CALL_REALLOC,
    CALL_FREE,
    CALL_ALIGNED_ALLOC, /* posix_memalign, aligned_alloc, memalign */
    CALL_NEW,           /* every operator new and new[] */
    CALL_DELETE,        /* every operator delete and delete[] */
    CALL_MUTEX_LOCK,
    CALL_SEM_WAIT,
    CALL_SLEEP, /* nanosleep, usleep */
    CALL_READ,
    CALL_WRITE,
    CALL_OPEN, /* open, open64, openat */
    CALL_CLOSE,
    CALL_MMAP, /* mmap, mmap64, munmap */
    CALL_FUTEX,   /* syscall(SYS_futex, ...) */
    CALL_SYSCALL, /* any other syscall(...) */
    CALL_KINDS
};

/* Starts counting this thread's calls (the counts keep what they had). */
void call_watch_begin(void);
void call_watch_end(void);
/* Sets every count to zero. */
void call_watch_reset(void);
unsigned long call_watch_count(enum CallKind kind);
/* The sum of all counts. */
unsigned long call_watch_total(void);
const char* call_watch_name(enum CallKind kind);

/* Records a call of operator new or delete (for call_watch_new.cpp). */
void call_watch_note(enum CallKind kind);

#ifdef __cplusplus
}
#endif

#endif
