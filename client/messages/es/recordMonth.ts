import type { MessageTree } from '../types'

// Texts of the month calendar of records and todos.
export default {
  recordMonth: {
    month: 'Mes {month}',
    thisMonth: 'Este mes',
  },
} satisfies MessageTree
