/* The control-module register device's requests (see regwin.h). */
#include "regwin.h"

int regwin_reachable(unsigned int offset)
{
	/* Rounds down to the register's start: 0xA37 becomes 0xA34 and passes, 0xA38 is refused. */
	unsigned int reg = offset & ~3u;

	return reg >= REGWIN_PAD_FIRST && reg <= REGWIN_PAD_LAST;
}

static long set_offset(struct regwin *w, unsigned long arg)
{
	unsigned int offset;

	if (w->from_user(&offset, arg, sizeof(offset)))
		return -REGWIN_EFAULT;
	/* Stored unchecked; the range is tested at each write or read instead. A failed copy keeps the
	   previous offset. */
	w->Control_Module_offset = offset;
	return 0;
}

static long write_reg(struct regwin *w, unsigned long arg)
{
	unsigned int value;

	/* Tested before the argument is copied, so an offset out of reach gives -REGWIN_EINVAL even
	   with a bad address. */
	if (!regwin_reachable(w->Control_Module_offset))
		return -REGWIN_EINVAL;
	if (w->from_user(&value, arg, sizeof(value)))
		return -REGWIN_EFAULT;
	w->Control_Module_data = value;
	w->write32(w->window, w->Control_Module_offset & ~3u, value);
	return 0;
}

static long read_reg(struct regwin *w, unsigned long arg)
{
	if (!regwin_reachable(w->Control_Module_offset))
		return -REGWIN_EINVAL;
	/* The register is read before the copy out, so -REGWIN_EFAULT here still means a read took
	   place. */
	w->Control_Module_data = w->read32(w->window, w->Control_Module_offset & ~3u);
	if (w->to_user(arg, &w->Control_Module_data, sizeof(w->Control_Module_data)))
		return -REGWIN_EFAULT;
	return 0;
}

long regwin_ioctl(struct regwin *w, unsigned int request, unsigned long arg)
{
	switch (request) {
	case REGWIN_SET_OFFSET:
		return set_offset(w, arg);
	case REGWIN_WRITE:
		return write_reg(w, arg);
	case REGWIN_READ:
		return read_reg(w, arg);
	default:
		return -REGWIN_ENOTTY;
	}
}
