/** The time zones a user can choose for the account, with the preview beside the choice. */

export interface TimeZoneOption {
  zone: string
  /** Key under `settingsPage.timezone.zones`. */
  key: string
}

export const TIME_ZONE_OPTIONS: readonly TimeZoneOption[] = [
  { zone: 'Asia/Shanghai', key: 'shanghai' },
  { zone: 'Asia/Hong_Kong', key: 'hongKong' },
  { zone: 'Asia/Taipei', key: 'taipei' },
  { zone: 'Asia/Tokyo', key: 'tokyo' },
  { zone: 'Asia/Seoul', key: 'seoul' },
  { zone: 'Asia/Singapore', key: 'singapore' },
  { zone: 'Asia/Bangkok', key: 'bangkok' },
  { zone: 'Asia/Kolkata', key: 'kolkata' },
  { zone: 'Asia/Dubai', key: 'dubai' },
  { zone: 'Europe/Moscow', key: 'moscow' },
  { zone: 'Europe/Berlin', key: 'berlin' },
  { zone: 'Europe/Paris', key: 'paris' },
  { zone: 'Europe/London', key: 'london' },
  { zone: 'UTC', key: 'utc' },
  { zone: 'America/Sao_Paulo', key: 'saoPaulo' },
  { zone: 'America/New_York', key: 'newYork' },
  { zone: 'America/Chicago', key: 'chicago' },
  { zone: 'America/Denver', key: 'denver' },
  { zone: 'America/Los_Angeles', key: 'losAngeles' },
  { zone: 'Australia/Sydney', key: 'sydney' },
  { zone: 'Pacific/Auckland', key: 'auckland' },
]

export const DEFAULT_ZONE = 'Asia/Shanghai'
/** 09:00 UTC on 2024-01-20, which reads 17:00 in Beijing. */
export const SAMPLE_INSTANT = Date.UTC(2024, 0, 20, 9, 0)

/** The sample instant's wall clock in `zone`, 24-hour HH:MM, or "--:--". */
export function sampleClock(zone: string, locale: string): string {
  try {
    return new Intl.DateTimeFormat(locale, {
      timeZone: zone,
      hour: '2-digit',
      minute: '2-digit',
      hourCycle: 'h23',
    }).format(SAMPLE_INSTANT)
  } catch {
    return '--:--'
  }
}

function offsetMinutes(zone: string, instant: number): number | null {
  try {
    const parts = new Intl.DateTimeFormat('en-US', {
      timeZone: zone,
      year: 'numeric',
      month: '2-digit',
      day: '2-digit',
      hour: '2-digit',
      minute: '2-digit',
      hourCycle: 'h23',
    }).formatToParts(instant)
    const get = (type: string) => Number(parts.find((p) => p.type === type)?.value)
    const wall = Date.UTC(get('year'), get('month') - 1, get('day'), get('hour'), get('minute'))
    return Number.isFinite(wall) ? Math.round((wall - instant) / 60_000) : null
  } catch {
    return null
  }
}

/** Whole hours the zone is ahead of Beijing at the sample instant (negative: behind), or null. */
export function hoursFromBeijing(zone: string): number | null {
  const zoneOffset = offsetMinutes(zone, SAMPLE_INSTANT)
  const beijing = offsetMinutes(DEFAULT_ZONE, SAMPLE_INSTANT)
  if (zoneOffset === null || beijing === null) return null
  return Math.trunc((zoneOffset - beijing) / 60)
}
