/*
 * The user-space stand-in of the kernel API (kstandin_kernel.h for the
 * modules, kstandin_ctl.h for the tests). Objects live in small fixed
 * tables; each registration call is written to the event log first, where
 * an injected failure may meet it.
 */
#include <stdarg.h>

#include "kstandin_kernel.h"

/* the C library, declared here: its headers would clash with the kernel's types */
void *calloc(size_t n, size_t size);
void *realloc(void *p, size_t size);
void free(void *p);
void abort(void) __attribute__((noreturn));
void *memcpy(void *to, const void *from, size_t n);
void *memset(void *p, int c, size_t n);
size_t strlen(const char *s);
int strcmp(const char *a, const char *b);
int strncmp(const char *a, const char *b, size_t n);
int snprintf(char *s, size_t n, const char *fmt, ...);
int vsnprintf(char *s, size_t n, const char *fmt, va_list ap);

#define MAX_OBJECTS 16
#define MAX_FAULTS 8
/* A power of two, because page_of and reg_of split an address into page and offset by masking with
   PAGE_BYTES - 1. */
#define PAGE_BYTES 4096ul

/* A growing string: s is null until the first add, and len leaves out the closing zero byte. */
struct text {
	char *s;
	size_t len;
};

/* One simulated page: frame is its page-aligned physical address, and a null mem marks the slot as
   free. */
struct page {
	unsigned long frame;
	unsigned char *mem;
};

/* addr points into the memory of a struct page and does not own it; a null addr marks the slot as
   free. */
struct mapping {
	unsigned char *addr;
	unsigned long phys;
	size_t size;
};

/* A count of 0 marks the slot as free. */
struct region {
	dev_t base;
	unsigned int count;
};

struct open_file {
	struct file file;
	struct inode inode;
	struct module *owner;
	int used;
};

/* An armed failure; an empty key marks the slot as free. */
struct fault {
	char key[64];
	int err;
};

static struct text s_log;
static struct text s_events;
static struct fault s_faults[MAX_FAULTS];
static unsigned long long s_now_us;
static unsigned long s_longest_us;
static struct page s_pages[MAX_OBJECTS];
static struct mapping s_maps[MAX_OBJECTS];
static struct class *s_classes[MAX_OBJECTS];
static struct device *s_devices[MAX_OBJECTS];
static struct rtc_device *s_rtcs[MAX_OBJECTS];
static struct region s_regions[MAX_OBJECTS];
static struct cdev *s_cdevs[MAX_OBJECTS];
static struct open_file s_files[MAX_OBJECTS];
static unsigned int s_next_major = 250;
static kstandin_io_hook s_hook;
static void *s_hook_ctx;
static unsigned long s_io_count;
/* Real storage whose address serves as the unreachable one; user_bad compares against its bounds
   and nothing reads its bytes. */
static char s_bad_user[16];

/* ---- texts, events and faults ---- */

static void text_vadd(struct text *t, const char *fmt, va_list ap)
{
	/* The arguments are walked twice, once to measure and once to write, and a va_list cannot be
	   reused after vsnprintf has consumed it. */
	va_list copy;
	int n;
	char *grown;

	va_copy(copy, ap);
	n = vsnprintf(NULL, 0, fmt, copy);
	va_end(copy);
	if (n < 0)
		return;
	/* The buffer may move here, so a pointer from kstandin_log or kstandin_events holds only until
	   the next text is added. */
	grown = realloc(t->s, t->len + (size_t)n + 1);
	if (!grown)
		abort();
	t->s = grown;
	vsnprintf(t->s + t->len, (size_t)n + 1, fmt, ap);
	t->len += (size_t)n;
}

static void text_add(struct text *t, const char *fmt, ...)
{
	va_list ap;

	va_start(ap, fmt);
	text_vadd(t, fmt, ap);
	va_end(ap);
}

static void text_clear(struct text *t)
{
	free(t->s);
	t->s = NULL;
	t->len = 0;
}

/* Logs the call; its injected error, or 0. */
static int event(const char *fmt, ...)
{
	/* A longer line is cut to 159 characters, in the log as well as for the key comparison. */
	char line[160];
	va_list ap;
	int i;

	va_start(ap, fmt);
	vsnprintf(line, sizeof(line), fmt, ap);
	va_end(ap);
	for (i = 0; i < MAX_FAULTS; i++) {
		size_t n = strlen(s_faults[i].key);
		/* The key is a prefix: "cdev_add" meets "cdev_add 250:0 1", while "cdev_add 249" does not.
		   The length test skips free slots, whose empty key would match every line. */
		if (n && strncmp(line, s_faults[i].key, n) == 0) {
			int err = s_faults[i].err;
			/* Clearing the key frees the slot, so a fault hits one call and the next matching call
			   succeeds. */
			s_faults[i].key[0] = 0;
			text_add(&s_events, "%s failed\n", line);
			/* A fault armed with 0 still has to fail, since callers take 0 as success. */
			return err ? err : -ENOMEM;
		}
	}
	text_add(&s_events, "%s\n", line);
	return 0;
}

void kstandin_fail(const char *key, int err)
{
	int i;

	for (i = 0; i < MAX_FAULTS; i++) {
		/* The same key may be armed twice and then fails two matching calls. With all MAX_FAULTS
		   slots armed, the function aborts. */
		if (!s_faults[i].key[0]) {
			snprintf(s_faults[i].key, sizeof(s_faults[i].key), "%s", key);
			s_faults[i].err = err;
			return;
		}
	}
	abort();
}

const char *kstandin_log(void)
{
	return s_log.s ? s_log.s : "";
}

const char *kstandin_events(void)
{
	return s_events.s ? s_events.s : "";
}

int printk(const char *fmt, ...)
{
	size_t before = s_log.len;
	va_list ap;

	va_start(ap, fmt);
	text_vadd(&s_log, fmt, ap);
	va_end(ap);
	return (int)(s_log.len - before);
}

/* ---- table helpers ---- */

static int slot_add(void **table, void *p)
{
	int i;

	for (i = 0; i < MAX_OBJECTS; i++) {
		if (!table[i]) {
			table[i] = p;
			return 0;
		}
	}
	abort();
}

/* 1 when p was in the table (and is no longer) */
static int slot_remove(void **table, void *p)
{
	int i;

	/* A null p would equal a free slot and count as found, so it ends the loop at once. */
	for (i = 0; p && i < MAX_OBJECTS; i++) {
		if (table[i] == p) {
			table[i] = NULL;
			return 1;
		}
	}
	return 0;
}

static int slot_count(void **table)
{
	int i, n = 0;

	for (i = 0; i < MAX_OBJECTS; i++)
		n += table[i] != NULL;
	return n;
}

static const char *dev_name_of(const struct device *dev)
{
	return dev ? dev->name : "-";
}

/* ---- modules ---- */

int kstandin_load(struct module *m, int (*init)(void))
{
	int err;

	if (m->loaded)
		return -EEXIST;
	err = init();
	/* Set after init has returned, so a failed init leaves the module unloaded and a later load
	   can try again. */
	m->loaded = err == 0;
	return err;
}

int kstandin_unload(struct module *m, void (*exit_fn)(void))
{
	if (!m->loaded)
		return -ENOENT;
	/* Open files hold references through kstandin_chr_open; the exit function must not run while
	   their operations may still be called. */
	if (m->refs)
		return -EBUSY;
	exit_fn();
	m->loaded = 0;
	return 0;
}

int kstandin_loaded(const struct module *m)
{
	return m->loaded;
}

/* ---- clock ---- */

void udelay(unsigned long us)
{
	/* No real time passes; the delay is added to the virtual clock. */
	s_now_us += us;
	if (us > s_longest_us)
		s_longest_us = us;
}

unsigned long long kstandin_now_us(void)
{
	return s_now_us;
}

unsigned long kstandin_longest_delay_us(void)
{
	return s_longest_us;
}

/* ---- register pages ---- */

static unsigned char *page_of(unsigned long phys)
{
	/* Drops the offset within the page: 0x10001234 gives frame 0x10001000. */
	unsigned long frame = phys & ~(PAGE_BYTES - 1);
	int i;

	/* Pages fill the table from the front and are released only by kstandin_reset, so the first
	   empty slot ends the search and is the one to use for a new page. */
	for (i = 0; i < MAX_OBJECTS && s_pages[i].mem; i++)
		if (s_pages[i].frame == frame)
			return s_pages[i].mem;
	if (i == MAX_OBJECTS)
		abort();
	s_pages[i].frame = frame;
	/* Zeroed memory, so a register that was not written reads 0. */
	s_pages[i].mem = calloc(1, PAGE_BYTES);
	if (!s_pages[i].mem)
		abort();
	return s_pages[i].mem;
}

static unsigned int *reg_of(unsigned long phys)
{
	/* Rounds down to a whole 32-bit register: 0x1236 has offset 0x236 in its page and gives the
	   word at 0x234. */
	return (unsigned int *)(void *)(page_of(phys) + (phys & (PAGE_BYTES - 1) & ~3ul));
}

unsigned int kstandin_reg_read(unsigned long phys)
{
	return *reg_of(phys);
}

void kstandin_reg_write(unsigned long phys, unsigned int value)
{
	*reg_of(phys) = value;
}

void __iomem *ioremap(unsigned long phys, size_t size)
{
	struct mapping *m = NULL;
	int i;

	/* Logged before the size check, so an injected failure returns null without taking a mapping
	   slot. */
	if (event("ioremap 0x%lx %zu", phys, size))
		return NULL;
	/* An offset of 0xF00 with size 0x100 just fits the page; size 0x101 aborts. */
	if (size == 0 || (phys & (PAGE_BYTES - 1)) + size > PAGE_BYTES)
		abort(); /* the stand-in maps within one page */
	for (i = 0; i < MAX_OBJECTS && !m; i++)
		if (!s_maps[i].addr)
			m = &s_maps[i];
	if (!m)
		abort();
	/* The pointer leads straight into the shared page, so mappings of the same page and the
	   kstandin_reg_ functions see the same registers. */
	m->addr = page_of(phys) + (phys & (PAGE_BYTES - 1));
	m->phys = phys;
	m->size = size;
	return m->addr;
}

static struct mapping *mapping_of(const volatile void *addr)
{
	const unsigned char *p = (const unsigned char *)addr;
	int i;

	/* All four bytes must lie in the mapping: with size 0x10 the last accepted offset is 0xC. */
	for (i = 0; i < MAX_OBJECTS; i++)
		if (s_maps[i].addr && p >= s_maps[i].addr && p + 4 <= s_maps[i].addr + s_maps[i].size)
			return &s_maps[i];
	abort(); /* an access outside every mapping */
}

void iounmap(volatile void __iomem *addr)
{
	int i;

	for (i = 0; i < MAX_OBJECTS; i++) {
		/* Only the exact address that ioremap returned matches. The page itself stays, so register
		   values survive unmapping and a new mapping finds them again. */
		if (s_maps[i].addr && s_maps[i].addr == (const volatile unsigned char *)addr) {
			event("iounmap 0x%lx", s_maps[i].phys);
			s_maps[i].addr = NULL;
			return;
		}
	}
	abort();
}

static unsigned long phys_of(const volatile void *addr)
{
	struct mapping *m = mapping_of(addr);

	/* Turns the pointer back into a physical address, the form that the hook and reg_of take. */
	return m->phys + (unsigned long)((const volatile unsigned char *)addr - m->addr);
}

u32 readl(const volatile void __iomem *addr)
{
	unsigned long phys = phys_of(addr);

	s_io_count++;
	/* The hook runs before the register is fetched, so a value it stores through
	   kstandin_reg_write is the one this read returns. */
	if (s_hook)
		s_hook(s_hook_ctx, 0, phys, 0);
	return *reg_of(phys);
}

void writel(u32 value, volatile void __iomem *addr)
{
	unsigned long phys = phys_of(addr);

	s_io_count++;
	/* The register still holds its old value while the hook runs; the store below then replaces
	   whatever the hook put there. */
	if (s_hook)
		s_hook(s_hook_ctx, 1, phys, value);
	*reg_of(phys) = value;
}

void kstandin_set_io_hook(kstandin_io_hook hook, void *ctx)
{
	s_hook = hook;
	s_hook_ctx = ctx;
}

unsigned long kstandin_io_count(void)
{
	return s_io_count;
}

/* ---- user memory ---- */

static int user_bad(const void *p, unsigned long n)
{
	const char *c = p;

	/* Two half-open ranges overlap when each starts before the other ends, so a copy that merely
	   runs into the bad bytes is refused too. */
	return c < s_bad_user + sizeof(s_bad_user) && c + n > s_bad_user;
}

unsigned long kstandin_bad_user_address(void)
{
	return (unsigned long)s_bad_user;
}

unsigned long copy_from_user(void *to, const void __user *from, unsigned long n)
{
	/* The result is the number of bytes left uncopied; a refused copy moves nothing, so that is
	   all of n. */
	if (user_bad(from, n))
		return n;
	memcpy(to, from, n);
	return 0;
}

unsigned long copy_to_user(void __user *to, const void *from, unsigned long n)
{
	if (user_bad(to, n))
		return n;
	memcpy(to, from, n);
	return 0;
}

/* ---- classes and devices ---- */

struct class *kstandin_class_create(struct module *owner, const char *name)
{
	struct class *cls;
	int err = event("class_create %s", name);

	if (err)
		return ERR_PTR(err);
	cls = calloc(1, sizeof(*cls));
	if (!cls)
		abort();
	/* The pointer is kept, not the text: the name must outlive the class, as class_destroy still
	   logs it. */
	cls->name = name;
	cls->owner = owner;
	slot_add((void **)s_classes, cls);
	return cls;
}

void class_destroy(struct class *cls)
{
	if (!slot_remove((void **)s_classes, cls))
		abort();
	/* Logged before the free, because the name is read through cls. The result is ignored: an
	   injected failure marks the log line but does not stop the release. */
	event("class_destroy %s", cls->name);
	free(cls);
}

struct device *device_create(struct class *cls, struct device *parent, dev_t devt, void *drvdata,
			     const char *fmt, ...)
{
	struct device *dev;
	char name[64];
	va_list ap;
	mode_t mode = 0;
	int err;

	va_start(ap, fmt);
	vsnprintf(name, sizeof(name), fmt, ap);
	va_end(ap);
	err = event("device_create %s %u:%u parent=%s", name, MAJOR(devt), MINOR(devt), dev_name_of(parent));
	if (err)
		return ERR_PTR(err);
	dev = calloc(1, sizeof(*dev));
	if (!dev)
		abort();
	snprintf(dev->name, sizeof(dev->name), "%s", name);
	dev->devt = devt;
	dev->parent = parent;
	dev->class = cls;
	dev->driver_data = drvdata;
	/* A device without a number has no node, so devnode is not asked for its mode. The callback's
	   returned name is ignored, and a mode left at 0 means the default. */
	if (devt && cls->devnode)
		cls->devnode(dev, &mode);
	dev->node_mode = mode;
	slot_add((void **)s_devices, dev);
	return dev;
}

void device_unregister(struct device *dev)
{
	if (!slot_remove((void **)s_devices, dev))
		abort();
	event("device_unregister %s", dev->name);
	free(dev);
}

void device_destroy(struct class *cls, dev_t devt)
{
	int i;

	for (i = 0; i < MAX_OBJECTS; i++) {
		/* A number may occur in several classes, so both must match. Without a match nothing
		   happens and nothing is logged. */
		if (s_devices[i] && s_devices[i]->class == cls && s_devices[i]->devt == devt) {
			device_unregister(s_devices[i]);
			return;
		}
	}
}

static struct device *device_named(const char *name)
{
	int i;

	for (i = 0; i < MAX_OBJECTS; i++)
		if (s_devices[i] && strcmp(s_devices[i]->name, name) == 0)
			return s_devices[i];
	return NULL;
}

int kstandin_device_exists(const char *name)
{
	return device_named(name) != NULL;
}

unsigned int kstandin_device_devt(const char *name)
{
	struct device *dev = device_named(name);

	/* 0 stands for an unknown name as well as for a device without a number;
	   kstandin_device_exists tells them apart. */
	return dev ? dev->devt : 0;
}

unsigned int kstandin_device_mode(const char *name)
{
	struct device *dev = device_named(name);

	return dev ? dev->node_mode : 0;
}

/* ---- the rtc class ---- */

struct rtc_device *rtc_device_register(const char *name, struct device *dev, const struct rtc_class_ops *ops,
				       struct module *owner)
{
	struct rtc_device *rtc;
	int err = event("rtc_device_register %s parent=%s", name, dev_name_of(dev));

	if (err)
		return ERR_PTR(err);
	rtc = calloc(1, sizeof(*rtc));
	if (!rtc)
		abort();
	snprintf(rtc->name, sizeof(rtc->name), "%s", name);
	rtc->parent = dev;
	rtc->ops = ops;
	rtc->owner = owner;
	slot_add((void **)s_rtcs, rtc);
	return rtc;
}

void rtc_device_unregister(struct rtc_device *rtc)
{
	if (!slot_remove((void **)s_rtcs, rtc))
		abort();
	event("rtc_device_unregister %s", rtc->name);
	free(rtc);
}

static struct rtc_device *first_rtc(void)
{
	int i;

	for (i = 0; i < MAX_OBJECTS; i++)
		if (s_rtcs[i])
			return s_rtcs[i];
	return NULL;
}

int kstandin_rtc_read_time(struct rtc_time *tm)
{
	struct rtc_device *rtc = first_rtc();

	if (!rtc || !rtc->ops->read_time)
		return -ENODEV;
	/* Fields that the driver leaves unset read as 0 instead of the caller's old contents. */
	memset(tm, 0, sizeof(*tm));
	return rtc->ops->read_time(rtc->parent, tm);
}

int kstandin_rtc_set_time(struct rtc_time *tm)
{
	struct rtc_device *rtc = first_rtc();

	if (!rtc || !rtc->ops->set_time)
		return -ENODEV;
	return rtc->ops->set_time(rtc->parent, tm);
}

int kstandin_rtc_has_op(const char *member)
{
	struct rtc_device *rtc = first_rtc();
	/* Without a registered clock o is null, and the tests below then report each member as unset.
	   A name outside the table aborts. */
	const struct rtc_class_ops *o = rtc ? rtc->ops : NULL;
	struct {
		const char *name;
		int set;
	} members[] = {
		{ "open", o && o->open },
		{ "release", o && o->release },
		{ "ioctl", o && o->ioctl },
		{ "read_time", o && o->read_time },
		{ "set_time", o && o->set_time },
		{ "read_alarm", o && o->read_alarm },
		{ "set_alarm", o && o->set_alarm },
		{ "proc", o && o->proc },
		{ "set_mmss", o && o->set_mmss },
		{ "read_callback", o && o->read_callback },
		{ "alarm_irq_enable", o && o->alarm_irq_enable },
	};
	size_t i;

	for (i = 0; i < sizeof(members) / sizeof(members[0]); i++)
		if (strcmp(members[i].name, member) == 0)
			return members[i].set;
	abort();
}

/* ---- character devices ---- */

int alloc_chrdev_region(dev_t *dev, unsigned int baseminor, unsigned int count, const char *name)
{
	int i;
	int err = event("alloc_chrdev_region %s %u", name, count);

	if (err)
		return err;
	for (i = 0; i < MAX_OBJECTS; i++) {
		if (!s_regions[i].count) {
			/* Majors count down from 250, so the first region with baseminor 0 starts at 250:0 and
			   the next at 249:0. */
			s_regions[i].base = MKDEV(s_next_major, baseminor);
			s_regions[i].count = count;
			s_next_major--;
			*dev = s_regions[i].base;
			return 0;
		}
	}
	abort();
}

void unregister_chrdev_region(dev_t from, unsigned int count)
{
	int i;

	for (i = 0; i < MAX_OBJECTS; i++) {
		/* Start and count must both equal the allocation; part of a region cannot be given back. */
		if (s_regions[i].count && s_regions[i].base == from && s_regions[i].count == count) {
			event("unregister_chrdev_region %u:%u %u", MAJOR(from), MINOR(from), count);
			s_regions[i].count = 0;
			return;
		}
	}
	abort();
}

void cdev_init(struct cdev *cdev, const struct file_operations *fops)
{
	/* Wipes the whole record, so a caller sets other fields, such as owner, after this call. */
	memset(cdev, 0, sizeof(*cdev));
	cdev->ops = fops;
}

int cdev_add(struct cdev *cdev, dev_t dev, unsigned int count)
{
	int err = event("cdev_add %u:%u %u", MAJOR(dev), MINOR(dev), count);

	if (err)
		return err;
	cdev->dev = dev;
	cdev->count = count;
	cdev->added = 1;
	/* The table keeps the caller's pointer without owning it: the record must stay in place until
	   cdev_del. */
	slot_add((void **)s_cdevs, cdev);
	return 0;
}

void cdev_del(struct cdev *cdev)
{
	if (!slot_remove((void **)s_cdevs, cdev))
		abort();
	event("cdev_del %u:%u", MAJOR(cdev->dev), MINOR(cdev->dev));
	cdev->added = 0;
}

static struct open_file *file_of(int handle)
{
	if (handle < 0 || handle >= MAX_OBJECTS || !s_files[handle].used)
		abort();
	return &s_files[handle];
}

int kstandin_chr_open(unsigned int devt)
{
	struct cdev *cdev = NULL;
	struct open_file *f;
	int i, h = -1, err = 0;

	/* The end is exclusive: a cdev at 250:0 with count 2 serves minors 0 and 1. */
	for (i = 0; i < MAX_OBJECTS && !cdev; i++)
		if (s_cdevs[i] && devt >= s_cdevs[i]->dev && devt < s_cdevs[i]->dev + s_cdevs[i]->count)
			cdev = s_cdevs[i];
	if (!cdev)
		return -ENXIO;
	for (i = 0; i < MAX_OBJECTS && h < 0; i++)
		if (!s_files[i].used)
			h = i;
	if (h < 0)
		abort();
	f = &s_files[h];
	memset(f, 0, sizeof(*f));
	f->file.f_op = cdev->ops;
	f->inode.i_rdev = devt;
	f->owner = cdev->ops->owner;
	/* Taken before open runs, so the module counts as busy during the call; a failed open gives it
	   back. */
	if (f->owner)
		f->owner->refs++;
	if (cdev->ops->open)
		err = cdev->ops->open(&f->inode, &f->file);
	if (err) {
		if (f->owner)
			f->owner->refs--;
		return err;
	}
	/* Set last, so a failed open leaves the slot free for the next file. */
	f->used = 1;
	return h;
}

long kstandin_chr_ioctl(int handle, unsigned int request, unsigned long arg)
{
	struct open_file *f = file_of(handle);

	if (!f->file.f_op->unlocked_ioctl)
		return -ENOTTY;
	return f->file.f_op->unlocked_ioctl(&f->file, request, arg);
}

long kstandin_chr_read(int handle)
{
	struct open_file *f = file_of(handle);
	char byte;
	/* Each call starts at position 0 with a one-byte buffer; no position is carried between calls. */
	loff_t pos = 0;

	if (!f->file.f_op->read)
		return -EINVAL;
	return f->file.f_op->read(&f->file, &byte, 1, &pos);
}

long kstandin_chr_write(int handle)
{
	struct open_file *f = file_of(handle);
	char byte = 0;
	loff_t pos = 0;

	if (!f->file.f_op->write)
		return -EINVAL;
	return f->file.f_op->write(&f->file, &byte, 1, &pos);
}

int kstandin_chr_close(int handle)
{
	struct open_file *f = file_of(handle);
	int err = 0;

	/* release runs while the reference is still held. Its error is returned, but the file is
	   closed and the handle freed all the same. */
	if (f->file.f_op->release)
		err = f->file.f_op->release(&f->inode, &f->file);
	if (f->owner)
		f->owner->refs--;
	f->used = 0;
	return err;
}

/* ---- all of it ---- */

int kstandin_live(void)
{
	/* Register pages and open files are left out: pages outlive their mappings by design, so 0
	   means that the module released what it registered. */
	int i, n = slot_count((void **)s_classes) + slot_count((void **)s_devices) + slot_count((void **)s_rtcs) +
		       slot_count((void **)s_cdevs);

	for (i = 0; i < MAX_OBJECTS; i++)
		n += (s_regions[i].count != 0) + (s_maps[i].addr != NULL);
	return n;
}

void kstandin_reset(void)
{
	int i;

	/* Cdevs belong to their callers and are forgotten without a free. Module records lie outside
	   these tables, so their loaded and refs fields keep their values. */
	for (i = 0; i < MAX_OBJECTS; i++) {
		free(s_classes[i]);
		free(s_devices[i]);
		free(s_rtcs[i]);
		free(s_pages[i].mem);
	}
	memset(s_classes, 0, sizeof(s_classes));
	memset(s_devices, 0, sizeof(s_devices));
	memset(s_rtcs, 0, sizeof(s_rtcs));
	memset(s_cdevs, 0, sizeof(s_cdevs));
	memset(s_pages, 0, sizeof(s_pages));
	/* The mappings must go together with the pages, since their addresses point into the memory
	   just freed. */
	memset(s_maps, 0, sizeof(s_maps));
	memset(s_regions, 0, sizeof(s_regions));
	memset(s_files, 0, sizeof(s_files));
	memset(s_faults, 0, sizeof(s_faults));
	text_clear(&s_log);
	text_clear(&s_events);
	s_now_us = 0;
	s_longest_us = 0;
	s_next_major = 250;
	s_hook = NULL;
	s_hook_ctx = NULL;
	s_io_count = 0;
}
