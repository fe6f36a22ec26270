import type { MessageTree } from '../types'

// Texts of the one-sentence time parser and of the capture preview's length rules.
export default {
  timeParser: {
    errors: {
      emptyInput: '입력이 비어 있습니다',
      missingContent: '활동 내용이 없습니다',
      endNotAfterStart: '종료 시간은 시작 시간보다 늦어야 합니다',
      openStartOnly: '시작 시간만 있습니다',
      unrecognisedTime: '시간 형식을 인식할 수 없습니다',
      skippedTime: '이 시간은 현재 시간대에 존재하지 않습니다. 다른 시간을 선택하세요',
    },
    openStartHint:
      '{time}부터 시작: 저장하면 ‘진행 중’으로 표시되며, 끝나면 ‘종료’를 눌러 종료 시간을 입력하세요',
    duration: {
      hours: '{hours}시간',
      minutes: '{minutes}분',
      hoursMinutes: '{hours}시간 {minutes}분',
    },
  },
  timeRecord: {
    input: {
      tooLong:
        '기록 내용이 너무 깁니다({count}자). 제한은 500자입니다. 여러 기록으로 나누거나 내용을 줄여 주세요.',
      contentOnly: '활동 내용을 입력해 주세요! 태그만으로는 부족해요. 무엇을 했는지 적어 주세요 😊',
      contentWarning: '내용이 깁니다({count}자). 400자 이내로 줄이는 것을 권장합니다',
    },
  },
} satisfies MessageTree
