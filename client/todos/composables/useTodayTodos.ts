/** Today's list of the `todos` store, split for display, with the panel's add and toggle actions. */
import { computed, onMounted, ref, watch } from 'vue'
import { useI18n } from 'vue-i18n'
import { toast } from '@/core/toast'
import { todoFailureText } from '../api'
import { readTodoSortMode, writeTodoSortMode } from '../sortMode'
import { useTodoStore } from '../store'
import { canPin } from '../todoPin'
import type { Todo } from '../types'

export function useTodayTodos(day: () => string | undefined = () => undefined) {
  const store = useTodoStore()
  const { t } = useI18n()
  const draft = ref('')
  const adding = ref(false)

  const visible = computed(() => store.dayTodos.filter((todo) => todo.status !== 'cancelled'))
  const open = computed(() => visible.value.filter((todo) => todo.status !== 'completed'))
  const done = computed(() => visible.value.filter((todo) => todo.status === 'completed'))
  const firstLoad = computed(() => store.loading && store.dayTodos.length === 0)

  async function reload(): Promise<void> {
    try {
      await store.loadDay(day() ?? store.today())
    } catch {
      // The store keeps the text to show beside the retry button.
    }
  }

  async function add(): Promise<void> {
    const title = draft.value.trim()
    if (!title || adding.value) return
    adding.value = true
    try {
      await store.addTodo(title, store.viewedDate ?? store.today())
      draft.value = ''
    } catch (failure) {
      toast.error(todoFailureText(failure, t('todo.panel.addFailed')))
    } finally {
      adding.value = false
    }
  }

  async function toggle(todo: Todo): Promise<void> {
    try {
      await store.setStatus(todo, todo.status === 'completed' ? 'pending' : 'completed')
    } catch (failure) {
      toast.error(todoFailureText(failure, t('todo.panel.updateFailed')))
    }
  }

  const pinning = ref(false)
  const sortMode = ref(readTodoSortMode())

  /** The todo's status group: the top-level rows of its status, as shown. */
  function statusGroup(todo: Todo): Todo[] {
    return visible.value.filter((entry) => entry.parentId == null && entry.status === todo.status)
  }

  async function pin(todo: Todo): Promise<void> {
    if (pinning.value || !canPin(todo)) return
    pinning.value = true
    try {
      if (!(await store.moveTodoToTop(todo, statusGroup(todo)))) return
      // The order written is now a manual one; the workspace keeps it.
      sortMode.value = 'manual'
      writeTodoSortMode('manual')
      toast.success(t('todo.pinnedSuccess'))
    } catch (failure) {
      toast.error(todoFailureText(failure, t('todo.pinFailed')))
      await reload()
    } finally {
      pinning.value = false
    }
  }

  onMounted(reload)
  watch(day, () => void reload())

  return { store, draft, adding, visible, open, done, firstLoad, pinning, sortMode, reload, add, toggle, pin }
}
