/*
 * The control-module register device's requests over a mapped register
 * window: set the offset, write or read the 32-bit register there. Plain C
 * with no kernel headers; the window and the user copies are reached
 * through callbacks, so the same code runs in the module and in the tests.
 *
 * Only the pad configuration registers can be reached; an offset's two low
 * bits are ignored.
 *
 * Threads: the device has one opener; a set-offset followed by a write or a
 * read is a two-step protocol that its one holder must not interleave.
 */
#ifndef REGWIN_H
#define REGWIN_H

/* the kernel's ioctl encoding: direction << 30 | size << 16 | type << 8 | number */
#define REGWIN_IOC_TYPE		0x6B	/* 'k' */
#define REGWIN_SET_OFFSET	0x40046B01u	/* to the driver, 4 bytes */
#define REGWIN_WRITE		0x40046B02u	/* to the driver, 4 bytes */
#define REGWIN_READ		0x80046B03u	/* from the driver, 4 bytes */

/* the pad configuration registers of the control module */
#define REGWIN_PAD_FIRST	0x800
#define REGWIN_PAD_LAST		0xA34
#define REGWIN_SIZE		0x1000	/* the mapped window */

/* the kernel's error numbers, the same on every architecture */
#define REGWIN_EFAULT		14
#define REGWIN_EINVAL		22
#define REGWIN_ENOTTY		25

struct regwin {
	void *window;
	unsigned int (*read32)(void *window, unsigned int offset);
	void (*write32)(void *window, unsigned int offset, unsigned int value);
	/* the user copies: bytes not copied, 0 when all were */
	unsigned long (*from_user)(void *to, unsigned long from, unsigned long n);
	unsigned long (*to_user)(unsigned long to, const void *from, unsigned long n);
	unsigned int Control_Module_offset;	/* set by REGWIN_SET_OFFSET only */
	unsigned int Control_Module_data;	/* the value of the last transfer */
};

/* 1 when offset (low bits ignored) names a register the device may reach */
int regwin_reachable(unsigned int offset);
/*
 * One request with the user address of its 32-bit argument: 0, or
 * -REGWIN_EFAULT (argument not readable or writable), -REGWIN_EINVAL
 * (offset out of reach; no register touched), -REGWIN_ENOTTY (not a
 * request of the device).
 */
long regwin_ioctl(struct regwin *w, unsigned int request, unsigned long arg);

#endif
