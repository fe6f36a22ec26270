/**
 * The schedule's clock: now in the account zone, refreshed at every full minute, when the window
 * gets focus and when the page becomes visible, and never while the page is hidden.
 */
import { computed, onBeforeUnmount, onMounted, ref, type Ref } from 'vue'
import { instantToWallClock } from '@/core/time/timeZone'

export function useScheduleClock(zone: Ref<string>) {
  const now = ref(Date.now())
  let timer: ReturnType<typeof setTimeout> | null = null

  function schedule(): void {
    if (timer) clearTimeout(timer)
    timer = null
    if (document.visibilityState === 'hidden') return
    timer = setTimeout(tick, 60_000 - (Date.now() % 60_000))
  }

  function tick(): void {
    now.value = Date.now()
    schedule()
  }

  const onVisibility = () => (document.visibilityState === 'hidden' ? schedule() : tick())

  onMounted(() => {
    window.addEventListener('focus', tick)
    document.addEventListener('visibilitychange', onVisibility)
    schedule()
  })
  onBeforeUnmount(() => {
    if (timer) clearTimeout(timer)
    timer = null
    window.removeEventListener('focus', tick)
    document.removeEventListener('visibilitychange', onVisibility)
  })

  const wall = computed(() => instantToWallClock(now.value, zone.value))
  return {
    now,
    today: computed(() => wall.value.slice(0, 10)),
    time: computed(() => wall.value.slice(11, 16)),
    minute: computed(() => Number(wall.value.slice(11, 13)) * 60 + Number(wall.value.slice(14, 16))),
  }
}
