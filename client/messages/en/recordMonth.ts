import type { MessageTree } from '../types'

// Texts of the month calendar of records and todos.
export default {
  recordMonth: {
    month: 'Month {month}',
    thisMonth: 'This month',
  },
} satisfies MessageTree
