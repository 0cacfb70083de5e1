/*
 * ctrlmap: the pad configuration registers of the control module for user
 * space, one open file at a time, through the character device
 * "/dev/qv_ioremap" (mode 0600) and three ioctls (../core/regwin.h): set the
 * offset, write the 32-bit register there, read it. The main program sets
 * the resistive-touch pads with it once at start-up.
 *
 * Concurrency: the open test and its marking are one atomic step; the
 * holder of the file issues one request at a time. An open file holds the
 * module (fops.owner), so no request runs during unload.
 */
#include <linux/module.h>
#include <linux/kernel.h>
#include <linux/init.h>
#include <linux/err.h>
#include <linux/errno.h>
#include <linux/io.h>
#include <linux/fs.h>
#include <linux/cdev.h>
#include <linux/device.h>
#include <linux/uaccess.h>
#include <linux/ioctl.h>
#include <linux/atomic.h>
#include <linux/version.h>

#include "../core/regwin.h"

#define CONTROL_MODULE_PHYS	0x44E10000

static dev_t devno;
static struct class *qv_class;
static struct cdev qv_cdev;
static struct device *qv_device;
static void __iomem *p_control_module;
static atomic_t device_open_cnt = ATOMIC_INIT(0);

static unsigned int window_read(void *window, unsigned int offset)
{
	return readl((void __iomem __force *)window + offset);
}

static void window_write(void *window, unsigned int offset, unsigned int value)
{
	writel(value, (void __iomem __force *)window + offset);
}

static unsigned long from_user(void *to, unsigned long from, unsigned long n)
{
	return copy_from_user(to, (const void __user *)from, n);
}

static unsigned long to_user(unsigned long to, const void *from, unsigned long n)
{
	return copy_to_user((void __user *)to, from, n);
}

/* holds Control_Module_offset and Control_Module_data */
static struct regwin qv_window = {
	.read32 = window_read,
	.write32 = window_write,
	.from_user = from_user,
	.to_user = to_user,
};

static int qv_open(struct inode *inode, struct file *file)
{
	if (atomic_cmpxchg(&device_open_cnt, 0, 1) != 0)
		return -EBUSY;
	return 0;
}

static int qv_release(struct inode *inode, struct file *file)
{
	atomic_dec(&device_open_cnt);
	return 0;
}

static long qv_ioctl(struct file *file, unsigned int request, unsigned long arg)
{
	return regwin_ioctl(&qv_window, request, arg);
}

static const struct file_operations fops = {
	.owner = THIS_MODULE,
	.open = qv_open,
	.release = qv_release,
	.unlocked_ioctl = qv_ioctl,
};

/* the node is for the root user only */
#if LINUX_VERSION_CODE < KERNEL_VERSION(3, 3, 0)
static char *qv_devnode(struct device *dev, mode_t *mode)
#else
static char *qv_devnode(struct device *dev, umode_t *mode)
#endif
{
	if (mode)
		*mode = 0600;
	return NULL;
}

static int __init qv_ioremap_init(void)
{
	int err;

	BUILD_BUG_ON(REGWIN_SET_OFFSET != _IOW(REGWIN_IOC_TYPE, 1, int));
	BUILD_BUG_ON(REGWIN_WRITE != _IOW(REGWIN_IOC_TYPE, 2, int));
	BUILD_BUG_ON(REGWIN_READ != _IOR(REGWIN_IOC_TYPE, 3, int));
	BUILD_BUG_ON(REGWIN_EFAULT != EFAULT || REGWIN_EINVAL != EINVAL || REGWIN_ENOTTY != ENOTTY);

	/* a reload starts afresh */
	qv_window.Control_Module_offset = 0;
	atomic_set(&device_open_cnt, 0);

	if (alloc_chrdev_region(&devno, 0, 1, "qv_ioremap") < 0) {
		printk(KERN_ERR "Failed to allocate device number\n");
		return -1;
	}
	qv_class = class_create(THIS_MODULE, "qv_ioremap_class");
	if (IS_ERR(qv_class)) {
		printk(KERN_ERR "Failed to create class\n");
		unregister_chrdev_region(devno, 1);
		return PTR_ERR(qv_class);
	}
	qv_class->devnode = qv_devnode;
	p_control_module = ioremap(CONTROL_MODULE_PHYS, REGWIN_SIZE);
	if (!p_control_module) {
		printk(KERN_ERR "Failed to map control module\n");
		class_destroy(qv_class);
		unregister_chrdev_region(devno, 1);
		return -ENOMEM;
	}
	qv_window.window = (void __force *)p_control_module;
	cdev_init(&qv_cdev, &fops);
	qv_cdev.owner = THIS_MODULE;
	if (cdev_add(&qv_cdev, devno, 1) < 0) {
		iounmap(p_control_module);
		class_destroy(qv_class);
		unregister_chrdev_region(devno, 1);
		printk(KERN_ERR "Failed to add cdev\n");
		return -1;
	}
	qv_device = device_create(qv_class, NULL, devno, NULL, "qv_ioremap");
	if (IS_ERR(qv_device)) {
		err = PTR_ERR(qv_device);
		printk(KERN_ERR "Failed to create device\n");
		cdev_del(&qv_cdev);
		iounmap(p_control_module);
		class_destroy(qv_class);
		unregister_chrdev_region(devno, 1);
		return err;
	}
	printk(KERN_INFO "qv_ioremap_init() ok,major=%d,minor=%d\n", MAJOR(devno), MINOR(devno));
	return 0;
}

static void __exit qv_ioremap_exit(void)
{
	/* the node and the file operations go before the window they reach */
	device_destroy(qv_class, devno);
	cdev_del(&qv_cdev);
	iounmap(p_control_module);
	qv_window.window = NULL;
	class_destroy(qv_class);
	unregister_chrdev_region(devno, 1);
	printk(KERN_INFO "qv_ioremap_exit() ok\n");
}

module_init(qv_ioremap_init);
module_exit(qv_ioremap_exit);

MODULE_DESCRIPTION("qv ioremap Driver");
MODULE_LICENSE("GPL");
MODULE_AUTHOR("pmas");
