import type { MessageTree } from '../types'

// Texts of the week view: its heading, modes, plan-versus-actual columns and the move and create messages.
export default {
  recordWeek: {
    heading: '{month}/{year} · week {week}',
    prev: 'Previous week',
    next: 'Next week',
    weekdays: {
      '0': 'Sun',
      '1': 'Mon',
      '2': 'Tue',
      '3': 'Wed',
      '4': 'Thu',
      '5': 'Fri',
      '6': 'Sat',
    },
    modes: {
      records: 'Records',
      todos: 'Todos',
      both: 'Compare',
    },
    hintRecords: 'Double-click free space to add an entry',
    hintTodos: 'Double-click free space to add a todo',
    plan: 'Plan',
    actual: 'Actual',
    loadFailed: "The week's records could not be loaded, please retry.",
    retry: 'Retry',
    moved: 'Time updated',
    moveFailed: 'Updating the time failed, please retry.',
    newRecord: 'New entry',
    newTodo: 'New todo',
    created: 'Entry created',
    todoCreated: 'Todo created',
    createFailed: 'Creating the entry failed',
  },
} satisfies MessageTree
