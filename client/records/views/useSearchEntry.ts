// Finding records from the record page: the search dialog (also Ctrl/⌘ K, unless another dialog
// holds the keyboard) and the canvas filter.
import { onBeforeUnmount, onMounted, ref, type Ref } from 'vue'
import { useRoute, useRouter } from 'vue-router'
import { recordTagList, type TimeRecord } from '../types'
import type { PageView } from './pageView'

export function useSearchEntry({ view, date }: { view: Ref<PageView>; date: Ref<string> }) {
  const route = useRoute()
  const router = useRouter()
  const searchOpen = ref(false)
  function onSearchKey(event: KeyboardEvent) {
    if (!(event.ctrlKey || event.metaKey) || event.key.toLowerCase() !== 'k') return
    // Another dialog (the editor, a question) keeps the keyboard.
    if (!searchOpen.value && document.querySelector('[aria-modal="true"]')) return
    event.preventDefault()
    searchOpen.value = !searchOpen.value
  }
  onMounted(() => document.addEventListener('keydown', onSearchKey))
  onBeforeUnmount(() => document.removeEventListener('keydown', onSearchKey))
  function onSearchSelected(pick: { date: string; id: number }) {
    searchOpen.value = false
    view.value = 'day'
    date.value = pick.date
    void router.replace({
      query: { ...route.query, date: pick.date, highlight: String(pick.id), view: 'day' },
    })
  }
  return { searchOpen, onSearchSelected }
}

/** The records whose content or tags hold the text (any case); all of them for an empty text. */
export function recordsMatching(records: TimeRecord[], text: string): TimeRecord[] {
  const needle = text.trim().toLowerCase()
  if (!needle) return records
  return records.filter(
    (r) =>
      r.content.toLowerCase().includes(needle) ||
      recordTagList(r).some((tag) => tag.toLowerCase().includes(needle)),
  )
}
