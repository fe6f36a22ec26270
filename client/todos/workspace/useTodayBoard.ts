/**
 * The status board's state: each card's description and subtask tree, the folded columns and
 * opened subtask lists, and what a tick, a done button or a drop between columns does.
 */
import { computed, shallowRef } from 'vue'
import { useI18n } from 'vue-i18n'
import type { Todo, TodoStatus } from '../types'
import { cardSubtasks, linkParts, type CardSubtasks, type TextPart } from './boardCard'
import type { TodayWorkspace } from './useTodayWorkspace'
import type { SortableDrop } from './vSortable'

import type { CardLabels } from './TodayBoard.vue'

export function useTodayBoard(
  props: {
    readonly ws: TodayWorkspace
    readonly selectedId: number | null
    readonly labels: (todo: Todo) => CardLabels
    readonly canFocus: (todo: Todo) => boolean
    readonly themeStyle?: Record<string, string>
  },
  emit: {
    (event: 'select', id: number | null): void
    (event: 'completed'): void
    (event: 'focus', todo: Todo): void
    (event: 'postpone', todo: Todo, e: Event): void
    (event: 'stop', todo: Todo): void
    (event: 'delete', todo: Todo): void
  },
) {
  const { t } = useI18n()
  const ws = props.ws

  interface CardExtras {
    description: TextPart[]
    subtasks: CardSubtasks
  }
  const NO_EXTRAS: CardExtras = { description: [], subtasks: { rows: [], done: 0 } }
  // Worked out once per board, not in the template: descriptions and subtask trees of every card.
  const extras = computed(() => {
    const map = new Map<number, CardExtras>()
    for (const column of ws.columns.value)
      for (const todo of column.rows)
        map.set(todo.id, { description: linkParts(todo.description), subtasks: cardSubtasks(todo) })
    return map
  })
  const extrasOf = (todo: Todo): CardExtras => extras.value.get(todo.id) ?? NO_EXTRAS

  const foldedColumns = shallowRef(new Set<TodoStatus>())
  const openSubtasks = shallowRef(new Set<number>())
  function toggled<T>(set: ReadonlySet<T>, key: T): Set<T> {
    const next = new Set(set)
    if (next.has(key)) next.delete(key)
    else next.add(key)
    return next
  }

  function titleOf(todo: Todo): string {
    return todo.title?.trim() ? todo.title : t('todo.untitled')
  }
  function select(todo: Todo): void {
    emit('select', props.selectedId === todo.id ? null : todo.id)
  }
  async function onCheck(todo: Todo, event: Event): Promise<void> {
    if (todo.status === 'cancelled') {
      // A cancelled todo is decided in the detail panel, not by a tick.
      ;(event.target as HTMLInputElement).checked = false
      emit('select', todo.id)
      return
    }
    await ws.toggleDone(todo, () => emit('completed'))
  }
  async function markDone(todo: Todo): Promise<void> {
    await ws.setStatus(todo, 'completed', () => emit('completed'))
  }
  async function onDrop(drop: SortableDrop): Promise<void> {
    const todo = ws.dayList.value.find((entry) => entry.id === drop.itemId)
    if (!todo) return
    if (drop.from === drop.to) {
      const column = ws.columns.value.find((entry) => entry.status === drop.from)
      if (column) void ws.reorder(column.rows, drop.oldIndex, drop.newIndex)
      return
    }
    const status = drop.to as TodoStatus
    await ws.dropStatus(todo, status, () => emit('completed'))
  }
  const closed = (status: TodoStatus) => status === 'completed' || status === 'cancelled'
  return {
    ws,
    NO_EXTRAS,
    extras,
    extrasOf,
    foldedColumns,
    openSubtasks,
    closed,
    toggled,
    titleOf,
    select,
    onCheck,
    markDone,
    onDrop,
    t,
    emit,
    props,
  }
}

export type TodayBoardState = ReturnType<typeof useTodayBoard>
