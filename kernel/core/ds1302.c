/*
 * The DS1302 three-wire protocol and its registers (see ds1302.h).
 *
 * A transfer: CE rises with SCLK low; the command byte and, for a write, the
 * value go out least significant bit first, each bit taken by the chip on
 * a rising edge of SCLK; for a read the chip drives I/O from the falling
 * edge that ends the command byte on, one bit after each falling edge.
 */
#include "ds1302.h"

/* ---- BCD and time ---- */

unsigned char bcdToDec(unsigned char b)
{
	return (unsigned char)((b >> 4) * 10 + (b & 0x0F));
}

unsigned char decToBcd(unsigned char v)
{
	return (unsigned char)(((v / 10) << 4) | (v % 10));
}

static int bcd_valid(unsigned char b)
{
	return (b >> 4) <= 9 && (b & 0x0F) <= 9;
}

static int leap_year(int year)
{
	return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

/* mon 0..11, year in full */
static int month_days(int mon, int year)
{
	static const unsigned char days[12] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };

	return days[mon] + (mon == 1 && leap_year(year));
}

/* 0 for Sunday; mon 0..11, year in full */
static int weekday(int mday, int mon, int year)
{
	static const unsigned char shift[12] = { 0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4 };

	if (mon < 2)
		year--;
	return (year + year / 4 - year / 100 + year / 400 + shift[mon] + mday) % 7;
}

static int time_valid(const struct ds1302_time *t)
{
	return t->tm_sec >= 0 && t->tm_sec <= 59 && t->tm_min >= 0 && t->tm_min <= 59 &&
	       t->tm_hour >= 0 && t->tm_hour <= 23 && t->tm_mon >= 0 && t->tm_mon <= 11 &&
	       t->tm_year >= 70 && t->tm_year <= 169 && t->tm_mday >= 1 &&
	       t->tm_mday <= month_days(t->tm_mon, 1900 + t->tm_year);
}

/* the hours register in either mode as 0..23; -1 when invalid */
static int hours_of(unsigned char reg)
{
	int h;

	if (!(reg & DS1302_HOURS_12H))
		return bcd_valid(reg) ? bcdToDec(reg) : -1;
	reg &= (unsigned char)~DS1302_HOURS_12H;
	h = bcdToDec(reg & 0x1F);
	if (!bcd_valid(reg & 0x1F) || (reg & 0x40) || h < 1 || h > 12)
		return -1;
	return h % 12 + ((reg & DS1302_HOURS_PM) ? 12 : 0);
}

int ds1302_regs_to_time(const unsigned char regs[DS1302_CLOCK_REGS], struct ds1302_time *t)
{
	unsigned char sec = regs[DS1302_REG_SECONDS] & (unsigned char)~DS1302_CLOCK_HALT;
	int i;

	/* hours are checked by hours_of; the day-of-week register is not used */
	for (i = DS1302_REG_MINUTES; i <= DS1302_REG_YEAR; i++)
		if (i != DS1302_REG_HOURS && i != DS1302_REG_DAY && !bcd_valid(regs[i]))
			return -1;
	if (!bcd_valid(sec))
		return -1;
	t->tm_sec = bcdToDec(sec);
	t->tm_min = bcdToDec(regs[DS1302_REG_MINUTES]);
	t->tm_hour = hours_of(regs[DS1302_REG_HOURS]);
	t->tm_mday = bcdToDec(regs[DS1302_REG_DATE]);
	t->tm_mon = bcdToDec(regs[DS1302_REG_MONTH]) - 1;
	t->tm_year = bcdToDec(regs[DS1302_REG_YEAR]);
	if (t->tm_year <= 69)
		t->tm_year += 100;
	if (!time_valid(t))
		return -1;
	/* the day-of-week register is never set, so the date gives the weekday */
	t->tm_wday = weekday(t->tm_mday, t->tm_mon, 1900 + t->tm_year);
	return 0;
}

int ds1302_time_to_regs(const struct ds1302_time *t, unsigned char regs[DS1302_CLOCK_REGS])
{
	if (!time_valid(t))
		return -1;
	regs[DS1302_REG_SECONDS] = decToBcd((unsigned char)t->tm_sec);
	regs[DS1302_REG_MINUTES] = decToBcd((unsigned char)t->tm_min);
	regs[DS1302_REG_HOURS] = decToBcd((unsigned char)t->tm_hour);
	regs[DS1302_REG_DATE] = decToBcd((unsigned char)t->tm_mday);
	regs[DS1302_REG_MONTH] = decToBcd((unsigned char)(t->tm_mon + 1));
	regs[DS1302_REG_DAY] = 0;
	regs[DS1302_REG_YEAR] = decToBcd((unsigned char)(t->tm_year % 100));
	return 0;
}

/* ---- lines ---- */

static void line(const struct ds1302_bus *bus, void *bank, unsigned int mask, int high)
{
	bus->write32(bank, high ? DS1302_GPIO_SETDATAOUT : DS1302_GPIO_CLEARDATAOUT, mask);
}

static void ce(const struct ds1302_bus *bus, int high)
{
	line(bus, bus->bank_data, DS1302_CE_MASK, high);
}

static void sclk(const struct ds1302_bus *bus, int high)
{
	line(bus, bus->bank_clock, DS1302_SCLK_MASK, high);
}

static void io(const struct ds1302_bus *bus, int high)
{
	line(bus, bus->bank_data, DS1302_IO_MASK, high);
}

static void make_output(const struct ds1302_bus *bus, void *bank, unsigned int mask, int output)
{
	unsigned int oe = bus->read32(bank, DS1302_GPIO_OE);

	bus->write32(bank, DS1302_GPIO_OE, output ? oe & ~mask : oe | mask);
}

static void io_output(const struct ds1302_bus *bus, int output)
{
	make_output(bus, bus->bank_data, DS1302_IO_MASK, output);
}

void ds1302_lines_init(const struct ds1302_bus *bus)
{
	ce(bus, 0);
	sclk(bus, 0);
	io(bus, 1);
	make_output(bus, bus->bank_data, DS1302_CE_MASK | DS1302_IO_MASK, 1);
	make_output(bus, bus->bank_clock, DS1302_SCLK_MASK, 1);
}

/* ---- transfers ---- */

void ds1302_reset(const struct ds1302_bus *bus)
{
	ce(bus, 0);
	sclk(bus, 0);
	io(bus, 0);
	bus->delay_us(DS1302_T_CE_US);
}

void ds1302_sendbits(const struct ds1302_bus *bus, unsigned char byte, int release)
{
	int i;

	for (i = 0; i < 8; i++) {
		io(bus, (byte >> i) & 1);
		bus->delay_us(DS1302_T_HALF_US);
		sclk(bus, 1);
		bus->delay_us(DS1302_T_HALF_US);
		if (i == 7 && release)
			io_output(bus, 0);
		sclk(bus, 0);
	}
	if (!release)
		io(bus, 1);
	bus->delay_us(DS1302_T_HALF_US);
}

void ds1302_recvbits(const struct ds1302_bus *bus, unsigned char *bytes, int count)
{
	int i;

	for (i = 0; i < count * 8; i++) {
		if (i % 8 == 0)
			bytes[i / 8] = 0;
		if (i > 0) {
			sclk(bus, 0);
			bus->delay_us(DS1302_T_HALF_US);
		}
		if (bus->read32(bus->bank_data, DS1302_GPIO_DATAIN) & DS1302_IO_MASK)
			bytes[i / 8] |= (unsigned char)(1 << (i % 8));
		sclk(bus, 1);
		bus->delay_us(DS1302_T_HALF_US);
	}
}

static void begin(const struct ds1302_bus *bus)
{
	ds1302_reset(bus);
	ce(bus, 1);
	bus->delay_us(DS1302_T_CE_US);
}

void ds1302_writebyte(const struct ds1302_bus *bus, unsigned int reg, unsigned char value)
{
	begin(bus);
	ds1302_sendbits(bus, (unsigned char)DS1302_CMD_WRITE(reg), 0);
	ds1302_sendbits(bus, value, 0);
	ce(bus, 0);
}

void ds1302_readbytes(const struct ds1302_bus *bus, unsigned int reg, unsigned char *bytes, int count)
{
	begin(bus);
	ds1302_sendbits(bus, (unsigned char)DS1302_CMD_READ(reg), 1);
	ds1302_recvbits(bus, bytes, count);
	/* the chip lets go of I/O as CE falls; only then does the bank drive it */
	ce(bus, 0);
	io(bus, 1);
	io_output(bus, 1);
}

int ds1302_get_time(const struct ds1302_bus *bus, struct ds1302_time *t)
{
	unsigned char regs[DS1302_CLOCK_REGS];

	ds1302_reset(bus);
	ds1302_readbytes(bus, DS1302_REG_BURST, regs, DS1302_CLOCK_REGS);
	ds1302_writebyte(bus, DS1302_REG_CONTROL, DS1302_WRITE_PROTECT);
	return ds1302_regs_to_time(regs, t);
}

int ds1302_set_time(const struct ds1302_bus *bus, const struct ds1302_time *t)
{
	unsigned char regs[DS1302_CLOCK_REGS];
	int reg;

	if (ds1302_time_to_regs(t, regs))
		return -1;
	ds1302_reset(bus);
	ds1302_writebyte(bus, DS1302_REG_CONTROL, 0x00);
	ds1302_writebyte(bus, DS1302_REG_SECONDS, DS1302_CLOCK_HALT);
	for (reg = DS1302_REG_YEAR; reg >= DS1302_REG_MINUTES; reg--)
		if (reg != DS1302_REG_DAY)
			ds1302_writebyte(bus, (unsigned int)reg, regs[reg]);
	ds1302_writebyte(bus, DS1302_REG_SECONDS, regs[DS1302_REG_SECONDS]);
	ds1302_writebyte(bus, DS1302_REG_CONTROL, DS1302_WRITE_PROTECT);
	return 0;
}
