import type { MessageTree } from '../types'

// Texts of the month calendar of records and todos.
export default {
  recordMonth: {
    month: '{month}月',
    thisMonth: '今月',
  },
} satisfies MessageTree
