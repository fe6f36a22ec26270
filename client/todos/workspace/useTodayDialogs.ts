/**
 * The today tab's questions about one todo: the postpone menu, stopping a series and deleting. The
 * overdue reminder and the status board open them; `TodayDialogs.vue` shows them.
 */
import { computed, ref, watch } from 'vue'
import { useAuthStore } from '@/core/auth/store'
import { addDaysToDate } from '@/core/time/timeZone'
import { nextMonday } from '../plannedTimes'
import type { Todo } from '../types'
import type { TodayWorkspace } from './useTodayWorkspace'

export function useTodayDialogs(
  ws: TodayWorkspace,
  options: { day: () => string; selectedId: () => number | null; deselect: () => void },
) {
  const auth = useAuthStore()

  const postponeTodo = ref<Todo | null>(null)
  const postponeAnchor = ref<HTMLElement | null>(null)
  const postponeDay = ref('')
  function openPostpone(todo: Todo, event: Event): void {
    postponeAnchor.value = event.currentTarget as HTMLElement
    postponeTodo.value = todo
    postponeDay.value = ''
  }
  const postponeChoices = computed(() => {
    const todo = postponeTodo.value
    if (!todo) return []
    const today = ws.today.value
    return (
      [
        ['todoView.postpone.today', today],
        ['todoView.postpone.tomorrow', addDaysToDate(today, 1)],
        ['todoView.postpone.dayAfter', addDaysToDate(today, 2)],
        ['todoView.postpone.nextMonday', nextMonday(today)],
      ] as const
    ).filter(([, target]) => target !== todo.taskDate)
  })
  function postpone(target: string): void {
    const todo = postponeTodo.value
    postponeTodo.value = null
    if (todo && /^\d{4}-\d{2}-\d{2}$/.test(target)) void ws.rescheduleTo(todo, target)
  }
  watch([options.day, () => auth.user?.id], () => (postponeTodo.value = null))

  const stopAsking = ref<Todo | null>(null)
  const deleteAsking = ref<Todo | null>(null)
  async function confirmDelete(): Promise<void> {
    const todo = deleteAsking.value
    if (!todo) return
    if (await ws.deleteTodo(todo)) {
      deleteAsking.value = null
      if (options.selectedId() === todo.id) options.deselect()
    }
  }
  async function stopInsteadOfDelete(): Promise<void> {
    const todo = deleteAsking.value
    if (!todo) return
    deleteAsking.value = null
    await ws.stopSeries(todo)
  }
  async function confirmStop(): Promise<void> {
    const todo = stopAsking.value
    if (!todo) return
    if (await ws.stopSeries(todo)) stopAsking.value = null
  }

  return {
    postponeTodo,
    postponeAnchor,
    postponeDay,
    openPostpone,
    postponeChoices,
    postpone,
    stopAsking,
    deleteAsking,
    confirmDelete,
    stopInsteadOfDelete,
    confirmStop,
  }
}

export type TodayDialogState = ReturnType<typeof useTodayDialogs>
