import type { MessageTree } from '../types'

// Texts of the day canvas added beside the record page's own.
export default {
  recordPage: {
    canvas: {
      orderAsc: 'Earliest first',
      orderDesc: 'Latest first',
      orderTitle: 'Switch the time axis: earliest first puts 00:00 at the top, latest first puts 24:00 there',
      details: 'Show record details',
      moveLabel: 'Drag to adjust',
      moveTitle:
        'Drag the highlighted box to move the whole time; its length stays the same. You can also change start and end in the panel. Press Esc while dragging to undo.',
      wake: 'Check-in {time}',
      wakeStatus: 'Check-in {time} · not counted as recorded time',
      liveRange: '{start} – {end} · {duration}',
      imageMark: 'Has images',
      linkMark: 'Linked to a task',
      lane: 'Time canvas; use the arrow keys to scroll',
    },
  },
} satisfies MessageTree
