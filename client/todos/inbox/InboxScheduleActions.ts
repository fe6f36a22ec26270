/**
 * `InboxScheduleActions`: the schedule buttons of an inbox note or row — today, tomorrow and,
 * unless compact, this week and a chosen day. A functional component: a thousand notes each
 * carry one, and it holds no state of its own.
 */
import { h, type FunctionalComponent } from 'vue'
import type { AssignKind } from './inboxModel'

export interface ScheduleLabels {
  scheduleGroup: string
  toToday: string
  toTomorrow: string
  toWeek: string
  chooseDate: string
  today: string
  tomorrow: string
  thisWeek: string
}

interface Props {
  labels: ScheduleLabels
  busy: boolean
  compact?: boolean
}

type Events = { assign: (kind: AssignKind) => void; pick: (event: MouseEvent) => void }

const InboxScheduleActions: FunctionalComponent<Props, Events> = (props, { emit }) => {
  const { labels, busy } = props
  const button = (title: string, text: string, onClick: (event: MouseEvent) => void, testId?: string) =>
    h(
      'button',
      { type: 'button', title, 'aria-label': title, disabled: busy, 'data-testid': testId, onClick },
      text,
    )
  const buttons = [
    button(labels.toToday, labels.today, () => emit('assign', 'today'), 'inbox-to-today'),
    button(labels.toTomorrow, labels.tomorrow, () => emit('assign', 'tomorrow'), 'inbox-to-tomorrow'),
  ]
  if (!props.compact)
    buttons.push(
      button(labels.toWeek, labels.thisWeek, () => emit('assign', 'week')),
      button(labels.chooseDate, '📅', (event) => emit('pick', event)),
    )
  return h(
    'span',
    {
      class: 'inbox__schedule',
      role: 'group',
      'aria-label': labels.scheduleGroup,
      onClick: (event: MouseEvent) => event.stopPropagation(),
    },
    buttons,
  )
}
InboxScheduleActions.props = ['labels', 'busy', 'compact']
InboxScheduleActions.emits = ['assign', 'pick']

export default InboxScheduleActions
