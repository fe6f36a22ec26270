// One day's records for the canvas, reloaded when the day, zone, session or the store's revision
// change. Late replies of an older load are dropped so a fast day switch never shows the wrong day.

import { ref, shallowRef, watch, type Ref } from 'vue'
import { recordsApi } from '../api'
import { normaliseRecord, type TimeRecord, type WireRecord } from '../types'
import { dayBounds } from '@/core/time/timeZone'
import { daySegment } from './dayLayout'

const PAGE_LIMIT = 500

export interface DayLoaderInputs {
  date: Ref<string>
  zone: Ref<string>
  userId: Ref<number | null>
  token: Ref<string | null>
  revision: Ref<number>
}

export class DayLoadError extends Error {}

export async function fetchDay(date: string, zone: string): Promise<TimeRecord[]> {
  const bounds = dayBounds(date, zone)
  const byId = new Map<number, TimeRecord>()
  let pages = 1
  for (let page = 1; page <= pages; page += 1) {
    const body = await recordsApi.getRecords({
      startDate: bounds.start,
      endDate: bounds.end,
      overlap: true,
      limit: PAGE_LIMIT,
      page,
    })
    const list = body?.data?.records
    if (!body?.success || !Array.isArray(list)) throw new DayLoadError('bad reply')
    if (page === 1) {
      const reported = body.data?.pagination?.pages ?? 1
      if (typeof reported !== 'number' || !Number.isInteger(reported) || reported < 0)
        throw new DayLoadError('bad paging')
      pages = reported
    }
    for (const wire of list as WireRecord[]) {
      const record = normaliseRecord(wire)
      if (daySegment(record, date, zone)) byId.set(record.id, record)
    }
  }
  return [...byId.values()]
}

export function useDayRecords(inputs: DayLoaderInputs) {
  // Replaced whole on every read and never changed in place: a day of several hundred records is
  // drawn from plain objects, not through a reactive proxy per record and field.
  const records: Ref<TimeRecord[]> = shallowRef<TimeRecord[]>([])
  const ready = ref(false)
  const refreshing = ref(false)
  const failed = ref(false)
  let generation = 0

  async function refresh(): Promise<void> {
    generation += 1
    const mine = generation
    refreshing.value = true
    failed.value = false
    try {
      const list = await fetchDay(inputs.date.value, inputs.zone.value)
      if (mine !== generation) return
      records.value = list
      ready.value = true
    } catch {
      if (mine === generation) failed.value = true
    } finally {
      if (mine === generation) refreshing.value = false
    }
  }

  watch(
    () => [inputs.date.value, inputs.zone.value, inputs.userId.value, inputs.token.value] as const,
    () => {
      records.value = []
      ready.value = false
      void refresh()
    },
    { immediate: true },
  )
  watch(inputs.revision, () => void refresh())

  return { records, ready, refreshing, failed, refresh }
}
