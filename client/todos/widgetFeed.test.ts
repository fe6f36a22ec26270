import { afterEach, describe, expect, it } from 'vitest'
import { widgetTimeText } from './widgetFeed'

const deviceZone = process.env.TZ

afterEach(() => {
  if (deviceZone === undefined) delete process.env.TZ
  else process.env.TZ = deviceZone
})

describe('the time of a widget row', () => {
  // The device's zone is set per case: the row shows the planned instant on the device's clock.
  it.each([
    ['2027-01-03T21:00', 'UTC', '13:00'],
    ['2027-01-03T21:00:00', 'Asia/Shanghai', '21:00'],
    ['2027-01-03 21:00', 'Asia/Tokyo', '22:00'],
    ['2027-01-03T13:00:00.000Z', 'UTC', '13:00'],
    ['2027-01-03T21:00:00+09:00', 'UTC', '12:00'],
    ['09:30:00', 'America/New_York', '09:30'],
  ])('%s on a device in %s reads %s', (value, zone, shown) => {
    process.env.TZ = zone
    expect(widgetTimeText(value)).toBe(shown)
  })
})
