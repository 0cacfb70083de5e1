/*
 * The modules' side of the user-space stand-in of the kernel API: the part
 * of the Linux 3.2 interface that the modules use, under its own names, so
 * that their glue compiles and runs unchanged in the tests. Each header of
 * include/linux/ is this one. A module is built with KSTANDIN_MODULE set to
 * its name (module_init then defines <name>_init_module, see
 * kstandin_ctl.h) and KBUILD_MODNAME to the same name as a string.
 */
#ifndef KSTANDIN_KERNEL_H
#define KSTANDIN_KERNEL_H

#include <stddef.h>

#include "kstandin_ctl.h"

/*
 * The kernel's error numbers. No C library header is included here: those
 * reach back into <linux/...>, which in this build are these headers.
 */
#ifndef EPERM
#define EPERM 1
#define ENOENT 2
#define ENXIO 6
#define EAGAIN 11
#define ENOMEM 12
#define EFAULT 14
#define EBUSY 16
#define EEXIST 17
#define ENODEV 19
#define EINVAL 22
#define ENOTTY 25
#endif
/* A number internal to the kernel that the C library's errno.h lacks, so it stands outside the
   EPERM guard. */
#define ENOIOCTLCMD 515

/* ---- types and annotations ---- */

typedef unsigned char u8;
typedef unsigned short u16;
typedef unsigned int u32;
/* Holds major and minor in 32 bits, split at MINORBITS. */
typedef unsigned int dev_t;
typedef unsigned short mode_t;
typedef unsigned short umode_t;
typedef long ssize_t;
typedef long long loff_t;

#define __iomem
#define __user
#define __force
#define __init
#define __exit
#define __must_check

/* One byte each for b and c, so versions compare as integers: 3.2.0 gives 0x30200, or 197120. */
#define KERNEL_VERSION(a, b, c) (((a) << 16) + ((b) << 8) + (c))
#define LINUX_VERSION_CODE KERNEL_VERSION(3, 2, 0)

/* A true condition makes the array size 1 - 2 = -1, which does not compile; a false one gives size
   1 and no code. */
#define BUILD_BUG_ON(cond) ((void)sizeof(char[1 - 2 * !!(cond)]))

/* ---- modules ---- */

struct module {
	/* module_init fills the first three fields by position, so their order must match its
	   initializer. */
	const char *name;
	int refs;	/* open files that hold it */
	int loaded;
};

/* Two steps are needed: ## pastes its operands unexpanded, so the outer macro first expands
   KSTANDIN_MODULE. With it set to foo, KSTANDIN_THIS becomes foo_this_module. */
#define KSTANDIN_CAT2(a, b) a##b
#define KSTANDIN_CAT(a, b) KSTANDIN_CAT2(a, b)
#define KSTANDIN_THIS KSTANDIN_CAT(KSTANDIN_MODULE, _this_module)
#define THIS_MODULE (&KSTANDIN_THIS)
/* Declared ahead of the definition in module_init, so that tables higher up in a module, such as
   its file_operations, can name THIS_MODULE. */
extern struct module KSTANDIN_THIS;

/* Defines the module record and an external wrapper around fn, which may itself be static. Use it
   once per module, as a second use would define the same names again. */
#define module_init(fn)                                                                                     \
	struct module KSTANDIN_THIS = { KBUILD_MODNAME, 0, 0 };                                               \
	int KSTANDIN_CAT(KSTANDIN_MODULE, _init_module)(void);                                               \
	int KSTANDIN_CAT(KSTANDIN_MODULE, _init_module)(void) { return fn(); }
#define module_exit(fn)                                                                                     \
	void KSTANDIN_CAT(KSTANDIN_MODULE, _cleanup_module)(void);                                           \
	void KSTANDIN_CAT(KSTANDIN_MODULE, _cleanup_module)(void) { fn(); }

#define KSTANDIN_MODINFO(tag, text) static const char KSTANDIN_CAT(kstandin_##tag, __LINE__)[] __attribute__((unused)) = text
#define MODULE_LICENSE(text) KSTANDIN_MODINFO(license, text)
#define MODULE_AUTHOR(text) KSTANDIN_MODINFO(author, text)
#define MODULE_DESCRIPTION(text) KSTANDIN_MODINFO(description, text)
/* Repeats the symbol's own declaration, which uses up the semicolon; the symbol must already be
   declared. */
#define EXPORT_SYMBOL_GPL(sym) extern __typeof__(sym) sym

/* ---- messages ---- */

#define KERN_ERR "<3>"
/* Joined to the format as a string literal, so the "<6>" is part of the text that kstandin_log
   returns. */
#define KERN_INFO "<6>"
int printk(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

/* ---- error pointers ---- */

#define MAX_ERRNO 4095
/* Errors travel as the top 4095 address values: -12 becomes the address 12 below the wrap to zero,
   and PTR_ERR turns it back into -12. */
static inline void *ERR_PTR(long error) { return (void *)error; }
static inline long PTR_ERR(const void *ptr) { return (long)ptr; }
/* Null is not an error here, so a null result such as that of ioremap needs its own test. */
static inline int IS_ERR(const void *ptr) { return (unsigned long)ptr >= (unsigned long)-MAX_ERRNO; }

/* ---- registers and delays ---- */

void __iomem *ioremap(unsigned long phys, size_t size);
void iounmap(volatile void __iomem *addr);
u32 readl(const volatile void __iomem *addr);
void writel(u32 value, volatile void __iomem *addr);
void udelay(unsigned long us);

/* ---- classes and devices ---- */

struct device;

struct class {
	const char *name;
	struct module *owner;
	/* Optional; device_create calls it for devices with a number, to let the class choose the
	   node's mode. */
	char *(*devnode)(struct device *dev, mode_t *mode);
};

struct device {
	/* A copy of the formatted name, cut to 63 characters. */
	char name[64];
	dev_t devt;
	struct device *parent;
	struct class *class;
	void *driver_data;
	unsigned int node_mode;
};

struct class *kstandin_class_create(struct module *owner, const char *name);
#define class_create(owner, name) kstandin_class_create(owner, name)
void class_destroy(struct class *cls);
struct device *device_create(struct class *cls, struct device *parent, dev_t devt, void *drvdata,
			     const char *fmt, ...) __attribute__((format(printf, 5, 6)));
void device_destroy(struct class *cls, dev_t devt);
void device_unregister(struct device *dev);

/* ---- the rtc class ---- */

struct seq_file;
struct rtc_wkalrm;

/* A member left null is an operation the clock lacks; kstandin_rtc_has_op reports which are set. */
struct rtc_class_ops {
	int (*open)(struct device *);
	void (*release)(struct device *);
	int (*ioctl)(struct device *, unsigned int, unsigned long);
	int (*read_time)(struct device *, struct rtc_time *);
	int (*set_time)(struct device *, struct rtc_time *);
	int (*read_alarm)(struct device *, struct rtc_wkalrm *);
	int (*set_alarm)(struct device *, struct rtc_wkalrm *);
	int (*proc)(struct device *, struct seq_file *);
	int (*set_mmss)(struct device *, unsigned long secs);
	int (*read_callback)(struct device *, int data);
	int (*alarm_irq_enable)(struct device *, unsigned int enabled);
};

struct rtc_device {
	char name[32];
	struct device *parent;
	/* Kept as a pointer, so the table must outlive the registration. */
	const struct rtc_class_ops *ops;
	struct module *owner;
};

struct rtc_device *rtc_device_register(const char *name, struct device *dev, const struct rtc_class_ops *ops,
				       struct module *owner);
void rtc_device_unregister(struct rtc_device *rtc);

/* ---- character devices ---- */

#define MINORBITS 20
#define MINORMASK ((1u << MINORBITS) - 1)
#define MAJOR(dev) ((unsigned int)((dev) >> MINORBITS))
#define MINOR(dev) ((unsigned int)((dev) & MINORMASK))
/* The minor must fit in 20 bits or it would spill into the major: MKDEV(250, 3) is 0x0FA00003. */
#define MKDEV(ma, mi) (((ma) << MINORBITS) | (mi))

struct inode {
	dev_t i_rdev;
};

struct file_operations;

struct file {
	const struct file_operations *f_op;
	/* Null when open is called; what the driver stores here stays for the later calls on the same
	   file. */
	void *private_data;
};

struct file_operations {
	struct module *owner;
	ssize_t (*read)(struct file *, char __user *, size_t, loff_t *);
	ssize_t (*write)(struct file *, const char __user *, size_t, loff_t *);
	long (*unlocked_ioctl)(struct file *, unsigned int, unsigned long);
	int (*open)(struct inode *, struct file *);
	int (*release)(struct inode *, struct file *);
};

/* The memory is the driver's; cdev_init fills in ops, and cdev_add the number range and the added
   mark. */
struct cdev {
	struct module *owner;
	const struct file_operations *ops;
	dev_t dev;
	unsigned int count;
	int added;
};

int alloc_chrdev_region(dev_t *dev, unsigned int baseminor, unsigned int count, const char *name);
void unregister_chrdev_region(dev_t from, unsigned int count);
void cdev_init(struct cdev *cdev, const struct file_operations *fops);
int cdev_add(struct cdev *cdev, dev_t dev, unsigned int count);
void cdev_del(struct cdev *cdev);

unsigned long copy_from_user(void *to, const void __user *from, unsigned long n);
unsigned long copy_to_user(void __user *to, const void *from, unsigned long n);

/* ---- ioctl numbers ---- */

#define _IOC_WRITE 1u
#define _IOC_READ 2u
/* Direction in the top 2 bits, then 14 bits of size, 8 of type and 8 of number: a read of 36 bytes
   with type 'p' and number 9 is 0x80247009. */
#define _IOC(dir, type, nr, size) (((dir) << 30) | ((unsigned int)(size) << 16) | ((type) << 8) | (nr))
/* arg is the type itself, not its size, since sizeof is applied here. */
#define _IOW(type, nr, arg) _IOC(_IOC_WRITE, (type), (nr), sizeof(arg))
#define _IOR(type, nr, arg) _IOC(_IOC_READ, (type), (nr), sizeof(arg))

/* ---- atomics (one thread: plain operations serve) ---- */

typedef struct {
	int counter;
} atomic_t;

#define ATOMIC_INIT(i) { (i) }
static inline int atomic_read(const atomic_t *v) { return v->counter; }
static inline void atomic_set(atomic_t *v, int i) { v->counter = i; }
static inline void atomic_dec(atomic_t *v) { v->counter--; }
/* Returns the value found, so the exchange took place when the result equals old. From 1, a call
   with (1, 0) returns 1 and stores 0; repeated, it returns 0 and changes nothing. */
static inline int atomic_cmpxchg(atomic_t *v, int old, int new_value)
{
	int was = v->counter;

	if (was == old)
		v->counter = new_value;
	return was;
}

#endif
