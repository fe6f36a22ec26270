// What the canvas's blocks and gaps show, worked out once per layout change rather than in the
// render function, which runs again on every pointer move of a drag.
import { computed, type Ref } from 'vue'
import { useI18n } from 'vue-i18n'
import { minuteLabel, type Fold, type RecordBlock, type Segment, type TimeAxis } from './dayLayout'

interface CanvasViewsOptions {
  orderedBlocks: Ref<RecordBlock[]>
  folds: Ref<Fold[]>
  gaps: Ref<Segment[]>
  smallGaps: Ref<Segment[]>
  axis: Ref<TimeAxis>
  todayMinute: Ref<number | null>
  tagColor: (tag: string) => string
  duration: (minutes: number) => string
  place: (range: Segment, inset: number, min?: number) => { top: string; height: string }
}

export function useCanvasViews({
  orderedBlocks,
  folds,
  gaps,
  smallGaps,
  axis,
  todayMinute,
  tagColor,
  duration,
  place,
}: CanvasViewsOptions) {
  const { t } = useI18n()
  // Everything a block shows, worked out once per layout change: the render function runs again on
  // every pointer move of a drag and must not redo three hundred texts, colours and folds each time.
  const blockViews = computed(() => {
    const durations = new Map<number, string>()
    const colours = new Map<string, string>()
    const folded = new Set(folds.value.filter((f) => f.kind === 'record').map((f) => f.key))
    return orderedBlocks.value.map((b) => {
      const minutes = b.end - b.start
      let spoken = durations.get(minutes)
      if (spoken === undefined) durations.set(minutes, (spoken = duration(minutes)))
      let colour = 'var(--vm-accent)'
      if (b.mainTag) {
        const known = colours.get(b.mainTag)
        if (known === undefined) colours.set(b.mainTag, (colour = tagColor(b.mainTag)))
        else colour = known
      }
      const range = `${minuteLabel(b.start)} – ${minuteLabel(b.end)}`
      return {
        block: b,
        short: minutes < 60,
        folded: folded.has(b.key),
        style: { ...place(b, 2, 18), '--rp-tag': colour },
        title: `${b.record.content}\n${range}`,
        meta: `${range} · ${spoken}${b.metaTag ? ` · #${b.metaTag}` : ''}`,
        images: b.record.images.length > 0,
        todo: typeof b.record.todo_id === 'number',
      }
    })
  })

  // Gap texts are worked out with the layout rather than in the template, once per length: a busy
  // day has hundreds of short gaps, mostly of the same few lengths.
  // The now line's label stands at the right, just above the line: a gap whose text would meet it
  // keeps its text to the left.
  const NOW_LABEL_REACH_PX = 20
  function besideNow(g: { start: number; end: number }): boolean {
    if (todayMinute.value === null) return false
    const line = axis.value.position(todayMinute.value)
    return line >= axis.value.position(g.start) - 4 && line <= axis.value.position(g.end) + NOW_LABEL_REACH_PX
  }
  const gapViews = computed(() =>
    gaps.value.map((g) => ({
      key: `gap-${g.start}-${g.end}`,
      gap: g,
      style: place(g, 4),
      besideNow: besideNow(g),
      // The name starts with the words shown, so what a person reads is what a voice command finds.
      label: `${t('recordPage.canvas.gap', { duration: duration(g.end - g.start) })}：${t('recordPage.canvas.gapLabel', { start: minuteLabel(g.start), end: minuteLabel(g.end) })}`,
      text: t('recordPage.canvas.gap', { duration: duration(g.end - g.start) }),
    })),
  )
  const shortGapViews = computed(() => {
    const texts = new Map<number, string>()
    return smallGaps.value.map((g) => {
      const minutes = Math.round(g.end - g.start)
      let text = texts.get(minutes)
      if (text === undefined) {
        text = t('recordPage.canvas.shortGap', { duration: duration(minutes) })
        texts.set(minutes, text)
      }
      return { key: `short-${g.start}`, style: place(g, 0), text, besideNow: besideNow(g) }
    })
  })

  return { blockViews, gapViews, shortGapViews }
}
