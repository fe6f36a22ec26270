// The period's own records and todos, read once per period when the report, the check or an
// export needs them; a reply for a period no longer chosen is not kept.
import { shallowRef, type Ref } from 'vue'
import { useTimeRecordStore } from '@/records/store'
import type { TimeRecord } from '@/records/types'
import { todoEndpoints } from '@/todos/api'
import type { Todo } from '@/todos/types'
import { replyData } from './api'

type PeriodRange = Ref<{ start: string; end: string } | null>

export function usePeriodData(range: PeriodRange) {
  const recordStore = useTimeRecordStore()
  const periodRecords = shallowRef<TimeRecord[] | null>(null)
  const periodTodos = shallowRef<Todo[] | null>(null)
  let recordsFor = ''
  let todosFor = ''

  async function ensureRecords(): Promise<TimeRecord[]> {
    const r = range.value
    if (!r) return []
    const key = `${r.start}:${r.end}`
    if (periodRecords.value && recordsFor === key) return periodRecords.value
    const list =
      (await recordStore.fetchRecordsByDateRange(r.start, r.end, Number(r.start.slice(0, 4)))) ?? []
    if (range.value && `${range.value.start}:${range.value.end}` === key) {
      periodRecords.value = list
      recordsFor = key
    }
    return list
  }

  async function ensureTodos(): Promise<Todo[]> {
    const r = range.value
    if (!r) return []
    const key = `${r.start}:${r.end}`
    if (periodTodos.value && todosFor === key) return periodTodos.value
    const body = await todoEndpoints.range(r.start, r.end)
    const list = body.success === false ? [] : (replyData(body) ?? [])
    if (range.value && `${range.value.start}:${range.value.end}` === key) {
      periodTodos.value = list
      todosFor = key
    }
    return list
  }

  function reset(): void {
    periodRecords.value = null
    periodTodos.value = null
  }

  return { ensureRecords, ensureTodos, reset }
}
