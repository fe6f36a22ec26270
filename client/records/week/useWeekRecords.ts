// Seven days of records for the week view: every record overlapping the week, loaded again when
// the week, zone, account or the store's revision change; replies of an older load are dropped.

import { ref, watch, type Ref } from 'vue'
import { recordsApi } from '../api'
import { dayBounds } from '@/core/time/timeZone'
import { normaliseRecord, type TimeRecord, type WireRecord } from '../types'

const PAGE_LIMIT = 500

export async function fetchWeek(first: string, last: string, zone: string): Promise<TimeRecord[]> {
  const from = dayBounds(first, zone).start
  const to = dayBounds(last, zone).end
  const byId = new Map<number, TimeRecord>()
  let pages = 1
  for (let page = 1; page <= pages; page += 1) {
    const body = await recordsApi.getRecords({
      startDate: from,
      endDate: to,
      overlap: true,
      limit: PAGE_LIMIT,
      page,
    })
    const list = body?.data?.records
    if (!body?.success || !Array.isArray(list)) throw new Error('bad reply')
    if (page === 1) {
      const reported = body.data?.pagination?.pages ?? 1
      if (typeof reported !== 'number' || !Number.isInteger(reported) || reported < 0)
        throw new Error('bad paging')
      pages = reported
    }
    const lo = Date.parse(from)
    const hi = Date.parse(to)
    for (const wire of list as WireRecord[]) {
      const record = normaliseRecord(wire)
      if (Date.parse(record.start_time) < hi && Date.parse(record.end_time) > lo) byId.set(record.id, record)
    }
  }
  return [...byId.values()]
}

export function useWeekRecords(inputs: {
  dates: Ref<string[]>
  zone: Ref<string>
  account: Ref<string>
  revision: Ref<number>
}) {
  const records = ref<TimeRecord[]>([])
  const ready = ref(false)
  const failed = ref(false)
  let generation = 0

  async function refresh(): Promise<void> {
    const mine = ++generation
    failed.value = false
    const dates = inputs.dates.value
    try {
      const list = await fetchWeek(dates[0], dates[dates.length - 1], inputs.zone.value)
      if (mine !== generation) return
      records.value = list
      ready.value = true
    } catch {
      if (mine === generation) failed.value = true
    }
  }

  watch(
    () =>
      [inputs.dates.value[0], inputs.dates.value.length, inputs.zone.value, inputs.account.value] as const,
    () => {
      records.value = []
      ready.value = false
      void refresh()
    },
    { immediate: true },
  )
  watch(inputs.revision, () => void refresh())
  return { records, ready, failed, refresh }
}
