/*
 * The test side of the user-space stand-in of the kernel API (the modules'
 * side is kstandin_kernel.h, reached through include/linux/). It loads and
 * unloads a module, records what the module registers and prints, injects
 * failures, keeps the virtual clock of udelay and the simulated register
 * pages of ioremap, and plays the rtc class and the character-device files.
 *
 * Threads: one thread only; the state lives until kstandin_reset.
 */
#ifndef KSTANDIN_CTL_H
#define KSTANDIN_CTL_H

#ifdef __cplusplus
extern "C" {
#endif

struct module;

/* the kernel's time record */
struct rtc_time {
	int tm_sec;
	int tm_min;
	int tm_hour;
	int tm_mday;
	int tm_mon;
	int tm_year;
	int tm_wday;
	int tm_yday;
	int tm_isdst;
};

/* a module's entry points, as its module_init and module_exit make them */
#define KSTANDIN_MODULE_DECLARE(name)                                                                       \
	extern struct module name##_this_module;                                                            \
	int name##_init_module(void);                                                                       \
	void name##_cleanup_module(void)

/* Everything back as at the start; releases what is still registered. */
void kstandin_reset(void);

/* Runs the module's init: 0 (loaded) or its error (not loaded). */
int kstandin_load(struct module *m, int (*init)(void));
/* Runs its exit: -EBUSY while an open file holds it, -ENOENT when not loaded. */
int kstandin_unload(struct module *m, void (*exit_fn)(void));
int kstandin_loaded(const struct module *m);

/* What printk wrote since the reset. */
const char *kstandin_log(void);
/* The registration calls since the reset, one a line ("class_create class_rtc"). */
const char *kstandin_events(void);
/* Classes, devices, clocks, number regions, cdevs and mappings not released. */
int kstandin_live(void);
/*
 * The next call whose event line begins with key fails with err (ioremap
 * with a null mapping).
 */
void kstandin_fail(const char *key, int err);

/* The virtual clock that udelay advances. */
unsigned long long kstandin_now_us(void);
unsigned long kstandin_longest_delay_us(void);

/* The simulated 4 KB register page that holds phys (made on first use). */
unsigned int kstandin_reg_read(unsigned long phys);
void kstandin_reg_write(unsigned long phys, unsigned int value);
/*
 * Called before each readl and writel, with the physical address and, for
 * a write, the value that is stored when the hook returns; the hook may
 * change registers first.
 */
typedef void (*kstandin_io_hook)(void *ctx, int is_write, unsigned long phys, unsigned int value);
void kstandin_set_io_hook(kstandin_io_hook hook, void *ctx);
/* readl and writel calls since the reset */
unsigned long kstandin_io_count(void);

/* A user address that copy_from_user and copy_to_user cannot reach. */
unsigned long kstandin_bad_user_address(void);

/* Devices by name: whether one exists, its number, its node mode (0: the default). */
int kstandin_device_exists(const char *name);
unsigned int kstandin_device_devt(const char *name);
unsigned int kstandin_device_mode(const char *name);

/* Files on a character device: a handle (>= 0) or the open's error. */
int kstandin_chr_open(unsigned int devt);
long kstandin_chr_ioctl(int handle, unsigned int request, unsigned long arg);
/* read and write fail with -EINVAL where the device has no such operation */
long kstandin_chr_read(int handle);
long kstandin_chr_write(int handle);
int kstandin_chr_close(int handle);

/* The rtc class's calls on the first clock device; -ENODEV without one. */
int kstandin_rtc_read_time(struct rtc_time *tm);
int kstandin_rtc_set_time(struct rtc_time *tm);
/* whether the clock's operations table sets a member ("ioctl", "set_alarm", ...) */
int kstandin_rtc_has_op(const char *member);

#ifdef __cplusplus
}
#endif

#endif
