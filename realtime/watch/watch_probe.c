/* A module that makes one call of every kind call_watch counts. The watch
 * tests load it with the host kit's loader and call it inside a watch before
 * anything else: that shows calls from a loaded library reach the interposed
 * functions. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <semaphore.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <linux/futex.h>

/* Keeps the compiler from removing allocations whose result is unused. */
static void* volatile sink;

/* Operator new and delete, from the C++ part of the probe. */
void watch_probe_new_delete(void);

__attribute__((visibility("default"))) void watch_probe_every_call(void) {
    void* p = malloc(16);
    sink = p;
    p = realloc(p, 32);
    sink = p;
    free(p);
    sink = calloc(4, 4);
    free(sink);
    if (posix_memalign(&p, 64, 64) == 0) free(p);
    sink = aligned_alloc(64, 64);
    free(sink);
    sink = memalign(64, 64);
    free(sink);
    watch_probe_new_delete();

    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    pthread_mutex_lock(&mutex);
    pthread_mutex_unlock(&mutex);
    sem_t sem;
    sem_init(&sem, 0, 1);
    sem_wait(&sem);
    sem_destroy(&sem);
    const struct timespec zero = {0, 0};
    nanosleep(&zero, NULL);
    usleep(0);

    const int fd = open("/dev/null", O_RDWR);
    char byte = 0;
    if (write(fd, &byte, 1) < 0 || read(fd, &byte, 1) < 0) byte = 1;
    close(fd);
    close(openat(AT_FDCWD, "/dev/null", O_RDONLY));
    void* page = mmap(NULL, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page != MAP_FAILED) munmap(page, 4096);
    int word = 0;
    syscall(SYS_futex, &word, FUTEX_WAKE_PRIVATE, 1, NULL, NULL, 0);
    syscall(SYS_getpid);
}
