/**
 * `v-sortable`: drag to reorder a list with SortableJS, and between lists of one group. The DOM
 * move Sortable makes is undone at once so that Vue stays the only owner of the rows; the caller
 * gets the indexes and list keys and changes the data instead.
 */
import Sortable from 'sortablejs'
import type { Directive } from 'vue'

export interface SortableDrop {
  from: string
  to: string
  oldIndex: number
  newIndex: number
  itemId: number
}

export interface SortableBinding {
  /** This list's key, handed back in every drop. */
  list: string
  /** Lists of one group exchange rows. */
  group?: string
  handle?: string
  disabled?: boolean
  onDrop: (drop: SortableDrop) => void
}

const instances = new WeakMap<HTMLElement, { sortable: Sortable; binding: SortableBinding }>()

function undoMove(event: Sortable.SortableEvent): void {
  const { from, item, oldIndex } = event
  item.remove()
  const anchor = oldIndex !== undefined ? from.children[oldIndex] : null
  from.insertBefore(item, anchor ?? null)
}

export const vSortable: Directive<HTMLElement, SortableBinding> = {
  mounted(element, { value }) {
    const entry = { binding: value, sortable: null as unknown as Sortable }
    entry.sortable = Sortable.create(element, {
      group: value.group ?? value.list,
      handle: value.handle,
      disabled: value.disabled,
      animation: 150,
      // Pointer events rather than native drag and drop: the same in every webview and in tests.
      forceFallback: true,
      fallbackTolerance: 4,
      draggable: '[data-todo-id]',
      onEnd(event) {
        const current = entry.binding
        const to = (event.to as HTMLElement).dataset.sortableList ?? current.list
        const itemId = Number((event.item as HTMLElement).dataset.todoId)
        const drop = {
          from: current.list,
          to,
          oldIndex: event.oldDraggableIndex ?? event.oldIndex ?? 0,
          newIndex: event.newDraggableIndex ?? event.newIndex ?? 0,
          itemId,
        }
        undoMove(event)
        if (drop.from !== drop.to || drop.oldIndex !== drop.newIndex) current.onDrop(drop)
      },
    })
    element.dataset.sortableList = value.list
    instances.set(element, entry)
  },
  updated(element, { value }) {
    const entry = instances.get(element)
    if (!entry) return
    entry.binding = value
    // Called after every render of the list's rows: touch the element and the options only on a change.
    if (element.dataset.sortableList !== value.list) element.dataset.sortableList = value.list
    const disabled = Boolean(value.disabled)
    if (entry.sortable.option('disabled') !== disabled) entry.sortable.option('disabled', disabled)
  },
  unmounted(element) {
    instances.get(element)?.sortable.destroy()
    instances.delete(element)
  },
}
