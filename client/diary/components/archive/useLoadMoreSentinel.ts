// Loads the next page of the archive when the end of a list comes near the viewport.
import { onBeforeUnmount, ref, watch } from 'vue'

export function useLoadMoreSentinel(loadMore: () => void) {
  const sentinel = ref<HTMLElement | null>(null)
  let observer: IntersectionObserver | null = null
  watch(sentinel, (el) => {
    observer?.disconnect()
    if (el && typeof IntersectionObserver !== 'undefined') {
      observer = new IntersectionObserver(([item]) => item.isIntersecting && loadMore(), {
        rootMargin: '400px',
      })
      observer.observe(el)
    }
  })
  onBeforeUnmount(() => observer?.disconnect())
  return sentinel
}
