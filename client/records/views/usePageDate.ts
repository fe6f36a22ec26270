// The record page's day and the record it picks out, both kept in the address (?date=,
// ?highlight=), so that a reload or a shared link opens the same day.
import { computed, onBeforeUnmount, ref, watch, type Ref } from 'vue'
import { useRoute, useRouter } from 'vue-router'
import { todayInZone } from '@/core/time/timeZone'
import { dateFromQuery, idFromQuery } from './recordPageModel'

export function usePageDate(timeZone: Ref<string>) {
  const route = useRoute()
  const router = useRouter()
  // The shown day lives in the address (?date=), so a reload or a shared link opens the same day.
  const date = ref(dateFromQuery(route.query.date) ?? todayInZone(timeZone.value))
  // Written a moment later: writing the address makes the router measure the page, which would
  // hold up drawing the new day, and flipping quickly through days needs only the last one written.
  let addressTimer: ReturnType<typeof setTimeout> | undefined
  watch(date, (value) => {
    clearTimeout(addressTimer)
    addressTimer = setTimeout(() => {
      if (route.query.date !== value) void router.replace({ query: { ...route.query, date: value } })
    }, 300)
  })
  onBeforeUnmount(() => clearTimeout(addressTimer))
  watch(
    () => route.query.date,
    (value) => {
      const asked = dateFromQuery(value)
      if (asked && asked !== date.value) date.value = asked
    },
  )
  // Search hands over a record to pick out on the canvas.
  const highlightId = computed(() => idFromQuery(route.query.highlight))

  return { date, highlightId }
}
