// The archive's display choices, kept in this browser between visits.
import { ref, watch } from 'vue'

function stored(key: string, fallback: string): string {
  try {
    return localStorage.getItem(key) ?? fallback
  } catch {
    return fallback
  }
}
function store(key: string, value: string): void {
  try {
    localStorage.setItem(key, value)
  } catch {
    // Private mode: the choice lasts for this page only.
  }
}

export function useArchivePrefs() {
  const layout = ref<'list' | 'gallery'>(
    stored('diary_display_mode', 'list') === 'gallery' ? 'gallery' : 'list',
  )
  const galleryColumns = ref(Math.min(6, Math.max(2, Number(stored('diary_gallery_columns', '4')) || 4)))
  const showMonthGroups = ref(stored('diary_show_month_groups', 'false') === 'true')
  const allCollapsed = ref(stored('diary_all_months_collapsed', 'false') === 'true')
  watch(layout, (v) => store('diary_display_mode', v))
  watch(galleryColumns, (v) => store('diary_gallery_columns', String(v)))
  watch(showMonthGroups, (v) => store('diary_show_month_groups', String(v)))
  watch(allCollapsed, (v) => store('diary_all_months_collapsed', String(v)))
  return { layout, galleryColumns, showMonthGroups, allCollapsed }
}
