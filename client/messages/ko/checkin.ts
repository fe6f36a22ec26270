import type { MessageTree } from '../types'

export default {
  checkin: {
    button: '체크인',
    buttonDone: '체크인 {time}',
    viewCard: '체크인 카드 보기(시간과 통계를 바꿀 수 있습니다)',
    title: '체크인',
    backfill: '나중에 체크인',
    cardTitle: '오늘의 체크인',
    hintDefault:
      '이 앱은 체크인 시간을 기상 시간으로 봅니다. 맞지 않다면 「체크인만」을 골라 기상 시간을 기록하거나 집계하지 않을 수 있습니다.',
    hintAfterNoon:
      '체크인은 기본적으로 기상 시간으로 봅니다. 방금 일어났나요, 아니면 오늘 기상 시간을 나중에 적나요? 「체크인만」도 고를 수 있습니다.',
    hintCheckin:
      '이번에는 체크인 시간만 기록하며 기상 시간으로 보지 않고, 활동 기록이나 타이머도 만들지 않습니다.',
    zone: '현재 시간대: {zone}',
    otherZone: '기록 당시 시간대: {zone}. 저장하면 현재 시간대로 바뀝니다.',
    first: '첫 체크인: {time}',
    time: '체크인 시간',
    meaningWake: '기상 시간으로 기록',
    meaningCheckin: '체크인만(기상 시간 아님)',
    streak: '연속 체크인',
    total: '누적 체크인',
    wakeStats: '기상 시간 통계',
    average: '최근 {days}일 평균',
    validDays: '유효 기록 {count}일',
    save: '저장',
    close: '닫기',
    back: '뒤로',
    saved: '이 브라우저에 저장했습니다. 눌러서 바꿀 수 있습니다.',
    unsynced: '체크인은 기기에 저장되었지만 아직 전송되지 않았습니다. 온라인에서 다시 시도하세요.',
    retrySync: '다시 전송',
    error: {
      storage:
        '브라우저 데이터를 읽거나 저장할 수 없어 이번 변경을 저장하지 않았습니다. 저장소 권한을 확인하고 다시 시도하세요. 기존 데이터는 덮어쓰지 않습니다.',
      invalid: '이 시간은 잘못되었거나 현재 시간대에 존재하지 않습니다. 다른 시간을 고르세요.',
      future: '미래의 체크인 시간은 기록할 수 없습니다. 날짜나 시간을 조정하세요.',
      clock:
        '기기 시간이 기존 체크인보다 이르기 때문에 변경을 저장하지 않았습니다. 시스템 날짜와 시간을 확인하세요.',
      duplicate: '오늘은 이미 체크인했습니다. 기존 시간을 표시했습니다. 바꾸려면 확인 후 저장하세요.',
      changed: '다른 창에서 이날의 체크인을 바꿔 시간을 새로 고쳤습니다. 확인한 뒤 저장하세요.',
    },
    share: {
      title: '오늘의 체크인',
      backfillTitle: '나중에 기록한 체크인',
      date: '{year}년 {month}월 {day}일',
      wakeLabel: '기상 시간',
      checkinLabel: '체크인 시간',
      days: '일',
      line1: '오늘도 나를 위한 한 순간을',
      line2: '평범한 하루를 나만의 리듬으로.',
      product: '栗舟',
      tagline: '시간 기록 · 할 일 · 일기',
      scan: '스캔하여 방문',
      note: '기기 내 기록 · 나중 기록 포함 · 순위 데이터 아님',
      nextScene: '배경 바꾸기',
      save: '카드 저장',
      hint: '저장한 뒤 직접 공유하세요. 휴대폰에서는 이미지를 길게 눌러 저장할 수 있습니다. 데이터는 이 브라우저에만 있고 기기 간에 동기화되지 않습니다.',
      failed: '체크인은 저장했지만 카드를 만들지 못했습니다. 다시 시도하세요.',
    },
  },
} satisfies MessageTree
