/*
 * The DS1302 timekeeping chip on three GPIO lines: the three-wire protocol,
 * the chip's BCD registers and their meaning as a calendar time. Plain C
 * with no kernel headers, so the same code runs in the module and in the
 * tests: registers are reached through the accessors of a ds1302_bus.
 *
 * Lines: CE (GPIO0_13) and I/O (GPIO0_12) on one bank, SCLK (GPIO1_8) on
 * another. Levels change through the banks' set and clear registers, so no
 * other line of a bank is ever written; only a change of direction is a
 * read-modify-write of the output-enable register, which has no set and
 * clear pair.
 *
 * Threads: one transfer at a time; the caller serialises.
 */
#ifndef DS1302_H
#define DS1302_H

/* bank registers */
#define DS1302_GPIO_OE		0x134	/* output enable: a 0 bit drives the line */
#define DS1302_GPIO_DATAIN	0x138
#define DS1302_GPIO_DATAOUT	0x13C
#define DS1302_GPIO_CLEARDATAOUT 0x190	/* a 1 bit drives the line low */
#define DS1302_GPIO_SETDATAOUT	0x194	/* a 1 bit drives the line high */
#define DS1302_GPIO_REG_END	0x198	/* a mapping must reach this far */

/* the lines' bits */
#define DS1302_CE_MASK		0x2000	/* data bank */
#define DS1302_IO_MASK		0x1000	/* data bank */
#define DS1302_SCLK_MASK	0x0100	/* clock bank */

/* register numbers; a command byte is 0x80 | number << 1, | 1 to read */
#define DS1302_REG_SECONDS	0
#define DS1302_REG_MINUTES	1
#define DS1302_REG_HOURS	2
#define DS1302_REG_DATE		3
#define DS1302_REG_MONTH	4
#define DS1302_REG_DAY		5
#define DS1302_REG_YEAR		6
#define DS1302_REG_CONTROL	7
#define DS1302_REG_BURST	31	/* the clock burst: registers 0..7 in turn */
#define DS1302_CLOCK_REGS	7	/* seconds to year */

#define DS1302_CMD_WRITE(reg)	(0x80 | (((reg) & 0x3F) << 1))
#define DS1302_CMD_READ(reg)	(DS1302_CMD_WRITE(reg) | 1)

#define DS1302_CLOCK_HALT	0x80	/* seconds register */
#define DS1302_HOURS_12H	0x80	/* hours register */
#define DS1302_HOURS_PM		0x20	/* hours register in 12-hour mode */
#define DS1302_WRITE_PROTECT	0x80	/* control register */

/* pace, in microseconds (the chip runs down to 2 V, where it needs most) */
#define DS1302_T_CE_US		4	/* CE set-up before the clock, CE low between transfers */
#define DS1302_T_HALF_US	2	/* each half of a clock period: 250 kHz */

struct ds1302_bus {
	void *bank_data;	/* the bank with CE and I/O */
	void *bank_clock;	/* the bank with SCLK */
	unsigned int (*read32)(void *bank, unsigned int offset);
	void (*write32)(void *bank, unsigned int offset, unsigned int value);
	void (*delay_us)(unsigned int us);
};

/*
 * A calendar time with the members of the kernel's rtc_time: month 0..11,
 * years since 1900, weekday 0..6 from Sunday.
 */
struct ds1302_time {
	int tm_sec;
	int tm_min;
	int tm_hour;
	int tm_mday;
	int tm_mon;
	int tm_year;
	int tm_wday;
};

unsigned char bcdToDec(unsigned char b);
unsigned char decToBcd(unsigned char v);

/*
 * The seven clock registers (seconds first) as a time. -1 when they hold no
 * valid time (a digit above 9, a field out of range, a day the month lacks):
 * a dead chip reads as all zeros or all ones and gives no time. The
 * clock-halt bit is left out; a chip in 12-hour mode reads as 24-hour time.
 * Chip years 00..69 are 2000..2069, 70..99 are 1970..1999.
 */
int ds1302_regs_to_time(const unsigned char regs[DS1302_CLOCK_REGS], struct ds1302_time *t);
/*
 * A time as the seven clock registers: running oscillator, 24-hour mode;
 * the day-of-week register is left 0 (not written). -1 when the time is out
 * of range or outside the years the chip holds (1970..2069).
 */
int ds1302_time_to_regs(const struct ds1302_time *t, unsigned char regs[DS1302_CLOCK_REGS]);

/* Drives CE and SCLK low and I/O high, then makes the three lines outputs. */
void ds1302_lines_init(const struct ds1302_bus *bus);
/* CE, SCLK and I/O low, then the chip's inactive time. */
void ds1302_reset(const struct ds1302_bus *bus);
/*
 * Clocks out a byte, least significant bit first. With release set (a read
 * command) I/O turns input before the last falling edge, at which the chip
 * starts to drive it.
 */
void ds1302_sendbits(const struct ds1302_bus *bus, unsigned char byte, int release);
/* Clocks in count bytes, least significant bit first; SCLK ends high. */
void ds1302_recvbits(const struct ds1302_bus *bus, unsigned char *bytes, int count);
/* One write transfer. */
void ds1302_writebyte(const struct ds1302_bus *bus, unsigned int reg, unsigned char value);
/* One read transfer of count bytes from reg (count > 1 with DS1302_REG_BURST). */
void ds1302_readbytes(const struct ds1302_bus *bus, unsigned int reg, unsigned char *bytes, int count);

/*
 * Reads the time in one clock burst, so all registers belong to the same
 * second, and sets write protection. 0, or -1 when the chip holds no valid
 * time.
 */
int ds1302_get_time(const struct ds1302_bus *bus, struct ds1302_time *t);
/*
 * Writes the time: write protection off, the oscillator halted so that no
 * second carries into the registers while they are written, year to
 * minutes, then seconds, which starts the oscillator, and write protection
 * on. The day-of-week register is left as it is. 0, or -1 (nothing
 * written) when ds1302_time_to_regs refuses the time.
 */
int ds1302_set_time(const struct ds1302_bus *bus, const struct ds1302_time *t);

#endif
