/* The interposed functions of call_watch.h. Each one counts the call when
 * its thread is inside a watch, then forwards it: the allocator to the C
 * library's own entry points (__libc_malloc and friends, which never come
 * back here), everything else to the next definition, found once with
 * dlsym(RTLD_NEXT). */
#define _GNU_SOURCE
#include "call_watch.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <semaphore.h>
#include <stdarg.h>
#include <stddef.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

/* The C library's allocator under its internal names. */
extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t count, size_t size);
extern void* __libc_realloc(void* p, size_t size);
extern void __libc_free(void* p);
extern void* __libc_memalign(size_t alignment, size_t size);

/* Initial-exec TLS, in the program or in a library loaded with it (LD_PRELOAD):
 * reading it never allocates. */
static __thread int watching __attribute__((tls_model("initial-exec")));
static unsigned long counts[CALL_KINDS];

static const char* const names[CALL_KINDS] = {
    "malloc", "calloc", "realloc", "free", "aligned alloc", "operator new", "operator delete",
    "pthread_mutex_lock", "sem_wait", "sleep", "read", "write", "open", "close", "mmap/munmap",
    "futex", "syscall",
};

void call_watch_begin(void) { watching = 1; }
void call_watch_end(void) { watching = 0; }

void call_watch_reset(void) {
    for (int k = 0; k < CALL_KINDS; ++k) __atomic_store_n(&counts[k], 0, __ATOMIC_RELAXED);
}

unsigned long call_watch_count(enum CallKind kind) { return __atomic_load_n(&counts[kind], __ATOMIC_RELAXED); }

unsigned long call_watch_total(void) {
    unsigned long total = 0;
    for (int k = 0; k < CALL_KINDS; ++k) total += call_watch_count((enum CallKind)k);
    return total;
}

const char* call_watch_name(enum CallKind kind) { return names[kind]; }

void call_watch_note(enum CallKind kind) {
    if (watching) __atomic_fetch_add(&counts[kind], 1, __ATOMIC_RELAXED);
}

/* The next definition of `name`, looked up on first use. */
static void* next(void** slot, const char* name) {
    void* f = __atomic_load_n(slot, __ATOMIC_ACQUIRE);
    if (!f) {
        f = dlsym(RTLD_NEXT, name);
        if (!f) abort();
        __atomic_store_n(slot, f, __ATOMIC_RELEASE);
    }
    return f;
}

#define NEXT(name)          \
    static void* slot_##name; \
    __typeof__(&name) real = (__typeof__(&name))next(&slot_##name, #name)

/* ---- allocator ---- */

void* malloc(size_t size) {
    call_watch_note(CALL_MALLOC);
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
    call_watch_note(CALL_CALLOC);
    return __libc_calloc(count, size);
}

void* realloc(void* p, size_t size) {
    call_watch_note(CALL_REALLOC);
    return __libc_realloc(p, size);
}

void free(void* p) {
    call_watch_note(CALL_FREE);
    __libc_free(p);
}

void* memalign(size_t alignment, size_t size) {
    call_watch_note(CALL_ALIGNED_ALLOC);
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
    call_watch_note(CALL_ALIGNED_ALLOC);
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, size_t alignment, size_t size) {
    call_watch_note(CALL_ALIGNED_ALLOC);
    NEXT(posix_memalign);
    return real(out, alignment, size);
}

/* ---- waiting ---- */

int pthread_mutex_lock(pthread_mutex_t* mutex) {
    call_watch_note(CALL_MUTEX_LOCK);
    NEXT(pthread_mutex_lock);
    return real(mutex);
}

int sem_wait(sem_t* sem) {
    call_watch_note(CALL_SEM_WAIT);
    NEXT(sem_wait);
    return real(sem);
}

int nanosleep(const struct timespec* request, struct timespec* remaining) {
    call_watch_note(CALL_SLEEP);
    NEXT(nanosleep);
    return real(request, remaining);
}

int usleep(useconds_t microseconds) {
    call_watch_note(CALL_SLEEP);
    NEXT(usleep);
    return real(microseconds);
}

/* ---- system calls ---- */

ssize_t read(int fd, void* buffer, size_t size) {
    call_watch_note(CALL_READ);
    NEXT(read);
    return real(fd, buffer, size);
}

ssize_t write(int fd, const void* buffer, size_t size) {
    call_watch_note(CALL_WRITE);
    NEXT(write);
    return real(fd, buffer, size);
}

/* The mode argument exists only when the flags create a file. */
static mode_t open_mode(int flags, va_list args) {
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? (mode_t)va_arg(args, int) : 0;
}

int open(const char* path, int flags, ...) {
    call_watch_note(CALL_OPEN);
    va_list args;
    va_start(args, flags);
    const mode_t mode = open_mode(flags, args);
    va_end(args);
    NEXT(open);
    return real(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    call_watch_note(CALL_OPEN);
    va_list args;
    va_start(args, flags);
    const mode_t mode = open_mode(flags, args);
    va_end(args);
    NEXT(open64);
    return real(path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...) {
    call_watch_note(CALL_OPEN);
    va_list args;
    va_start(args, flags);
    const mode_t mode = open_mode(flags, args);
    va_end(args);
    NEXT(openat);
    return real(dir, path, flags, mode);
}

int close(int fd) {
    call_watch_note(CALL_CLOSE);
    NEXT(close);
    return real(fd);
}

void* mmap(void* address, size_t length, int protection, int flags, int fd, off_t offset) {
    call_watch_note(CALL_MMAP);
    NEXT(mmap);
    return real(address, length, protection, flags, fd, offset);
}

void* mmap64(void* address, size_t length, int protection, int flags, int fd, off64_t offset) {
    call_watch_note(CALL_MMAP);
    NEXT(mmap64);
    return real(address, length, protection, flags, fd, offset);
}

int munmap(void* address, size_t length) {
    call_watch_note(CALL_MMAP);
    NEXT(munmap);
    return real(address, length);
}

/* syscall() is variadic; every Linux system call takes at most six
 * word-sized arguments, so six are passed on whatever the caller gave. */
long syscall(long number, ...) {
    call_watch_note(number == SYS_futex ? CALL_FUTEX : CALL_SYSCALL);
    va_list args;
    va_start(args, number);
    long a[6];
    for (int i = 0; i < 6; ++i) a[i] = va_arg(args, long);
    va_end(args);
    NEXT(syscall);
    return real(number, a[0], a[1], a[2], a[3], a[4], a[5]);
}
