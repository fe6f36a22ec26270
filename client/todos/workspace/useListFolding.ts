/**
 * Which parents of the today list show their subtasks folded, and the todo being brought into view
 * and flashed (for 3 s) when the route names one: its parent unfolds first.
 */
import { nextTick, onBeforeUnmount, ref, watch } from 'vue'
import type { TodayWorkspace } from './useTodayWorkspace'

export function useListFolding(ws: TodayWorkspace, flash: () => { id: number } | null | undefined) {
  const collapsed = ref(new Set<number>())
  function toggleChildren(id: number): void {
    const next = new Set(collapsed.value)
    if (next.has(id)) next.delete(id)
    else next.add(id)
    collapsed.value = next
  }

  const flashId = ref<number | null>(null)
  let flashTimer: ReturnType<typeof setTimeout> | null = null
  const rowOf = (id: number) => document.querySelector(`.today-tab [data-todo-id="${id}"]`)
  watch(
    flash,
    async (request) => {
      if (!request) return
      const parentId = ws.dayList.value.find((todo) => todo.id === request.id)?.parentId
      if (parentId != null && collapsed.value.has(parentId)) toggleChildren(parentId)
      await nextTick()
      rowOf(request.id)?.scrollIntoView({ block: 'center', inline: 'nearest' })
      // Rows away from the screen are laid out at an estimated height until they are drawn; once
      // the rows around the target have their real size, centre it again.
      requestAnimationFrame(() => rowOf(request.id)?.scrollIntoView({ block: 'center', inline: 'nearest' }))
      flashId.value = request.id
      if (flashTimer) clearTimeout(flashTimer)
      flashTimer = setTimeout(() => (flashId.value = null), 3000)
    },
    { immediate: true },
  )
  onBeforeUnmount(() => {
    if (flashTimer) clearTimeout(flashTimer)
  })
  return { collapsed, toggleChildren, flashId }
}

export type ListFolding = ReturnType<typeof useListFolding>
