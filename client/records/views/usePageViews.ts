// Which view the record page shows: the address chooses it when it names one, else the user's
// default view; `source`/`view` choose the week's content mode.
import { ref, watch } from 'vue'
import { useI18n } from 'vue-i18n'
import { useRoute, useRouter } from 'vue-router'
import { useAuthStore } from '@/core/auth/store'
import { toast } from '@/core/toast'
import {
  modeOfQuery,
  readDefaultView,
  viewOfQuery,
  writeDefaultView,
  type ContentMode,
  type DefaultView,
  type PageView,
} from './pageView'

export function usePageViews() {
  const { t } = useI18n()
  const route = useRoute()
  const router = useRouter()
  const auth = useAuthStore()
  function localStore(): Storage | null {
    try {
      return window.localStorage
    } catch {
      return null
    }
  }
  const defaultView = ref<DefaultView>(readDefaultView(auth.user?.id, localStore()))
  const view = ref<PageView>(viewOfQuery(route.query) ?? defaultView.value)
  const contentMode = ref<ContentMode>(modeOfQuery(route.query))
  watch(
    () => [route.query.view, route.query.calendarType, route.query.source] as const,
    ([value, , source]) => {
      if (value !== undefined) view.value = viewOfQuery(route.query) ?? 'day'
      if (value !== undefined || source !== undefined) contentMode.value = modeOfQuery(route.query)
    },
  )
  watch(
    () => auth.user?.id,
    (id) => (defaultView.value = readDefaultView(id, localStore())),
  )
  function chooseDefaultView(next: DefaultView) {
    if (!writeDefaultView(auth.user?.id, next, localStore())) {
      toast.error(t('recordWeek.menu.failed'))
      return
    }
    defaultView.value = next
  }
  function showView(next: PageView) {
    view.value = next
    if (route.query.view !== next) void router.replace({ query: { ...route.query, view: next } })
  }
  return { defaultView, view, contentMode, chooseDefaultView, showView }
}
