import type { MessageTree } from '../types'

// Texts of the month calendar of records and todos.
export default {
  recordMonth: {
    month: '{month}월',
    thisMonth: '이번 달',
  },
} satisfies MessageTree
