/*
 * gpiortc: the DS1302 clock chip on three GPIO lines as an rtc-class clock.
 * The clock tool reads and sets it through the first rtc device; the chip
 * holds UTC. The protocol itself is in ../core/ds1302.c.
 *
 * Load maps the two GPIO banks, makes the lines outputs and registers the
 * class "class_rtc", its device "dev_rtc" and the clock "register_rtc"
 * under it; a failing step undoes the earlier ones and fails the load.
 *
 * Concurrency: the rtc class serialises read_time and set_time with its
 * operations lock; ds1302_disable (exported) must not run during either.
 */
#include <linux/module.h>
#include <linux/kernel.h>
#include <linux/init.h>
#include <linux/err.h>
#include <linux/io.h>
#include <linux/delay.h>
#include <linux/device.h>
#include <linux/rtc.h>
#include <linux/version.h>

#include "../core/ds1302.h"

/*
 * The panel's kernel registers the clock directly and has the open and
 * release operations; later kernels register it only as a managed resource
 * of its parent (from 3.10 on) and lost those two operations.
 */
#define GPIORTC_MANAGED_RTC (LINUX_VERSION_CODE >= KERNEL_VERSION(3, 10, 0))

#define GPIO0_PHYS	0x44E07000	/* CE and I/O */
#define GPIO1_PHYS	0x4804C000	/* SCLK */
#define GPIO_BANK_SIZE	0x1000

static void __iomem *map_base_gpio0;
static void __iomem *map_base_gpio1;
static struct class *g_pclass;
static struct device *g_pdev;
static struct rtc_device *g_prtc;
#if GPIORTC_MANAGED_RTC
static void *g_prtc_group;
#endif

static unsigned int bank_read(void *bank, unsigned int offset)
{
	return readl((void __iomem __force *)bank + offset);
}

static void bank_write(void *bank, unsigned int offset, unsigned int value)
{
	writel(value, (void __iomem __force *)bank + offset);
}

static void delay_us(unsigned int us)
{
	udelay(us);
}

static struct ds1302_bus bus = {
	.read32 = bank_read,
	.write32 = bank_write,
	.delay_us = delay_us,
};

/* ---- GPIO banks ---- */

static void de_init_rtc_gpio(void)
{
	bus.bank_data = NULL;
	bus.bank_clock = NULL;
	if (map_base_gpio1)
		iounmap(map_base_gpio1);
	if (map_base_gpio0)
		iounmap(map_base_gpio0);
	map_base_gpio1 = NULL;
	map_base_gpio0 = NULL;
}

static int init_rtc_gpio(void)
{
	BUILD_BUG_ON(DS1302_GPIO_REG_END > GPIO_BANK_SIZE);
	map_base_gpio0 = ioremap(GPIO0_PHYS, GPIO_BANK_SIZE);
	map_base_gpio1 = ioremap(GPIO1_PHYS, GPIO_BANK_SIZE);
	if (!map_base_gpio0 || !map_base_gpio1) {
		de_init_rtc_gpio();
		return -ENOMEM;
	}
	bus.bank_data = (void __force *)map_base_gpio0;
	bus.bank_clock = (void __force *)map_base_gpio1;
	ds1302_lines_init(&bus);
	return 0;
}

/* ---- the chip's control register ---- */

/*
 * Writes v to the control register (0x80: write protection on); read_time
 * and set_time do so themselves.
 */
void ds1302_disable(unsigned char v)
{
	if (bus.bank_data)
		ds1302_writebyte(&bus, DS1302_REG_CONTROL, v);
}
EXPORT_SYMBOL_GPL(ds1302_disable);

/* ---- rtc operations ---- */

#if !GPIORTC_MANAGED_RTC
static int drv_rtc_open(struct device *dev)
{
	printk("pmas() -> open() ok\n");
	return 0;
}

static void drv_rtc_release(struct device *dev)
{
	printk("pmas() -> release() ok\n");
}
#endif

static int drv_rtc_read_time(struct device *dev, struct rtc_time *tm)
{
	struct ds1302_time t;

	printk("pmas() -> read_time() s\n");
	if (ds1302_get_time(&bus, &t)) {
		printk("pmas() -> read_time() no valid time\n");
		return -EINVAL;
	}
	tm->tm_sec = t.tm_sec;
	tm->tm_min = t.tm_min;
	tm->tm_hour = t.tm_hour;
	tm->tm_mday = t.tm_mday;
	tm->tm_mon = t.tm_mon;
	tm->tm_year = t.tm_year;
	tm->tm_wday = t.tm_wday;
	printk("pmas() -> read_time() e y=%d,m=%d,d=%d\n", tm->tm_year, tm->tm_mon, tm->tm_mday);
	return 0;
}

static int drv_rtc_set_time(struct device *dev, struct rtc_time *tm)
{
	struct ds1302_time t;

	printk("pmas() -> set_time() ok\n");
	t.tm_sec = tm->tm_sec;
	t.tm_min = tm->tm_min;
	t.tm_hour = tm->tm_hour;
	t.tm_mday = tm->tm_mday;
	t.tm_mon = tm->tm_mon;
	t.tm_year = tm->tm_year;
	t.tm_wday = tm->tm_wday;
	if (ds1302_set_time(&bus, &t)) {
		printk("pmas() -> set_time() refused y=%d,m=%d,d=%d\n", tm->tm_year, tm->tm_mon, tm->tm_mday);
		return -EINVAL;
	}
	return 0;
}

static int drv_rtc_proc(struct device *dev, struct seq_file *seq)
{
	printk("pmas() -> proc() ok\n");
	return 0;
}

/*
 * No alarm, interrupt or ioctl: the chip has no interrupt line, and the rtc
 * class answers for the members left out.
 */
static const struct rtc_class_ops rtc_ops = {
#if !GPIORTC_MANAGED_RTC
	.open = drv_rtc_open,
	.release = drv_rtc_release,
#endif
	.read_time = drv_rtc_read_time,
	.set_time = drv_rtc_set_time,
	.proc = drv_rtc_proc,
};

/* ---- load and unload ---- */

static int register_clock(void)
{
#if GPIORTC_MANAGED_RTC
	/* a group of its own, so that unload releases the clock before dev_rtc */
	g_prtc_group = devres_open_group(g_pdev, NULL, GFP_KERNEL);
	if (!g_prtc_group)
		return -ENOMEM;
	g_prtc = devm_rtc_device_register(g_pdev, "register_rtc", &rtc_ops, THIS_MODULE);
	devres_close_group(g_pdev, g_prtc_group);
#else
	g_prtc = rtc_device_register("register_rtc", g_pdev, &rtc_ops, THIS_MODULE);
#endif
	if (IS_ERR(g_prtc)) {
		int err = PTR_ERR(g_prtc);

		g_prtc = NULL;
		return err;
	}
	return 0;
}

static void unregister_clock(void)
{
#if GPIORTC_MANAGED_RTC
	if (g_prtc_group)
		devres_release_group(g_pdev, g_prtc_group);
	g_prtc_group = NULL;
#else
	if (g_prtc)
		rtc_device_unregister(g_prtc);
#endif
	g_prtc = NULL;
}

/* Releases what exists, the clock device before the registers it reaches. */
static void release_all(void)
{
	unregister_clock();
	if (g_pdev)
		device_unregister(g_pdev);
	g_pdev = NULL;
	if (g_pclass)
		class_destroy(g_pclass);
	g_pclass = NULL;
	de_init_rtc_gpio();
}

static int __init drv_rtc_Init(void)
{
	const char *step;
	int err;

	printk("pmas() -> pmas v1.0.2");
	step = "ioremap";
	err = init_rtc_gpio();
	if (err)
		goto fail;
	step = "class_create";
	g_pclass = class_create(THIS_MODULE, "class_rtc");
	if (IS_ERR(g_pclass)) {
		err = PTR_ERR(g_pclass);
		g_pclass = NULL;
		goto fail;
	}
	step = "device_create";
	g_pdev = device_create(g_pclass, NULL, 0, NULL, "dev_rtc");
	if (IS_ERR(g_pdev)) {
		err = PTR_ERR(g_pdev);
		g_pdev = NULL;
		goto fail;
	}
	printk("pmas() -> g_pdev ok");
	step = "rtc_device_register";
	err = register_clock();
	if (err)
		goto fail;
	printk("pmas() -> g_prtc ok");
	return 0;

fail:
	printk("pmas() -> %s failed %d\n", step, err);
	release_all();
	return err;
}

static void __exit drv_rtc_exit(void)
{
	release_all();
	printk("pmas() -> drv_rtc_exit\n");
}

module_init(drv_rtc_Init);
module_exit(drv_rtc_exit);

MODULE_DESCRIPTION("rtc Driver");
MODULE_LICENSE("GPL");
MODULE_AUTHOR("pmas");
