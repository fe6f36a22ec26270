// The day canvas scrolls on its own: to the opening position after a day or order change, to the
// highlighted record and a record just saved, and once per visit to the current time.
import { nextTick, ref, watch, type Ref } from 'vue'
import { openingScrollTop } from './canvasMotion'
import type { TimeAxis } from './dayLayout'
import type { TimeAxisOrder } from './timeAxisOrder'
import { useFirstView } from './useFirstView'

interface CanvasScrollOptions {
  lane: Ref<HTMLElement | null>
  scroller: Ref<HTMLElement | null>
  axis: Ref<TimeAxis>
  latest: Ref<number | null>
  order: Ref<TimeAxisOrder>
  ready: () => boolean
  positionReady: () => boolean
  highlightId: () => number | null
  revealId: () => number | null
  date: () => string
  zone: () => string
}

export function useCanvasScroll({
  lane,
  scroller,
  axis,
  latest,
  order,
  ready,
  positionReady,
  highlightId,
  revealId,
  date,
  zone,
}: CanvasScrollOptions) {
  // The canvas's scroll position as last seen in a scroll event, read when layout is fresh anyway.
  let knownScrollTop = 0
  function noteScroll() {
    knownScrollTop = scroller.value?.scrollTop ?? 0
  }

  const nowLine = ref<HTMLElement | null>(null)
  function blockElement(id: number): HTMLElement | null {
    return lane.value?.querySelector<HTMLElement>(`[data-record-id="${id}"]`) ?? null
  }
  const firstView = useFirstView()
  let openingDue = true
  let highlightShown: number | null = null
  let revealShown: number | null = null
  watch(
    () => [date(), zone(), order.value],
    () => {
      openingDue = true
    },
  )
  /** Scrolls a record's block into view the first time it is drawn; answers the id now shown. */
  function showOnce(id: number | null, shown: number | null, block: ScrollLogicalPosition): number | null {
    if (id === null || id === shown) return id
    const element = blockElement(id)
    if (!element) return shown
    firstView.forgo()
    element.scrollIntoView?.({ block })
    return id
  }
  /** Centres an element in the canvas's own scroller, leaving the page where it stands. */
  function centreWithin(element: HTMLElement | null | undefined) {
    const box = scroller.value
    if (!box || !element) return
    const outer = box.getBoundingClientRect()
    const inner = element.getBoundingClientRect()
    box.scrollTop += inner.top - outer.top - (box.clientHeight - inner.height) / 2
  }
  function settleScroll() {
    if (!ready() || !scroller.value) return
    if (openingDue) {
      openingDue = false
      // Writing scrollTop makes the browser lay out the fresh blocks at once; skip it when the
      // canvas already stands there, which is the usual case of flipping through days.
      const top = openingScrollTop(axis.value, latest.value)
      if (top !== knownScrollTop) {
        scroller.value.scrollTop = top
        knownScrollTop = top
      }
    }
    // A record the user came looking for, or has just saved, wins over the current time.
    highlightShown = showOnce(highlightId(), highlightShown, 'center')
    revealShown = showOnce(revealId(), revealShown, 'nearest')
    if (positionReady()) {
      // The page opens at its top (title, date, theme button); only the canvas turns to the hour.
      firstView.run(() => centreWithin(nowLine.value))
    }
  }
  watch(
    () => [ready(), positionReady(), highlightId(), revealId(), axis.value, order.value, date(), zone()],
    () => void nextTick(settleScroll),
    { flush: 'post', immediate: true },
  )

  return { nowLine, noteScroll }
}
